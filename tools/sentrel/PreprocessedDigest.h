#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// A digest (40 hex digits) of a translation unit's preprocessed source: every
// token with its file, line and column, and the text of every pragma, as the
// preprocessor produces them for `command` (adjusted for analysis as the front
// end adjusts it), the flags and `salt`. Nullopt when the unit cannot be
// preprocessed without error.
std::optional<std::string> DigestPreprocessedSource(const FrontEnd::CompileCommand& command,
                                                    const FrontEnd::FrontEndOptions& options,
                                                    std::string_view salt);

}  // namespace Qor::Sentrel
