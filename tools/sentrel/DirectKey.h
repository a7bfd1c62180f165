#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FrontEnd.h"
#include "tools/sentrel/PreprocessedDigest.h"

namespace Qor::Sentrel {

// Direct keys let a warm run find a unit's cache entry without running the
// preprocessor. The direct key names the unit by what the user gave (the
// salt, the directory, the flags and the file); its manifest, stored when the
// preprocessed key is computed, lists that key and every file the
// preprocessor read with the hash of its contents. While every listed file
// still has its hash, the preprocessed key is the manifest's.
//
// What a manifest cannot see: a header created since, in an include directory
// searched before the one the listed header came from. (Compiler caches that
// work this way share the limit.)

// 40 hex digits.
std::string DirectKeyOf(std::string_view salt, const FrontEnd::CompileCommand& command);

// The manifest's bytes: the key, then per file its FileHash (Checksum64.h, 16
// hex digits) and path, one per line. Empty when a path cannot be written (it holds a line break).
std::vector<std::uint8_t> WriteManifest(const std::string& key,
                                        const std::vector<InputFile>& inputs);

// The preprocessed key of a manifest when every file it lists can be read and
// has the hash listed; nullopt otherwise (and for bytes that are no manifest).
std::optional<std::string> CheckManifest(std::span<const std::uint8_t> manifest);

// The files a manifest lists, whether or not they changed since; nullopt for
// bytes that are no manifest.
std::optional<std::vector<std::string>> ManifestFiles(std::span<const std::uint8_t> manifest);

}  // namespace Qor::Sentrel
