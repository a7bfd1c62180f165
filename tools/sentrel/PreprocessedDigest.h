#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// A digest (40 hex digits) of a translation unit's preprocessed source: every
// token with its file, line and column, and the text of every pragma, as the
// preprocessor produces them for `command` (adjusted for analysis as the front
// end adjusts it), the flags and `salt`. Nullopt when the unit cannot be
// preprocessed without error.
//
// When `inputs` is given it receives every file the preprocessor read: its
// absolute path and the FileHash (Checksum64.h) of the bytes it read.
struct InputFile {
    std::string path;
    std::string hash;
};
std::optional<std::string> DigestPreprocessedSource(const FrontEnd::CompileCommand& command,
                                                    const FrontEnd::FrontEndOptions& options,
                                                    std::string_view salt,
                                                    std::vector<InputFile>* inputs = nullptr);

// The hex SHA-1 of `bytes`.
std::string ContentHash(std::string_view bytes);

}  // namespace Qor::Sentrel
