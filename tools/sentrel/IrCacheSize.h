#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qor::Sentrel {

// How large the IR cache directory may grow: --ir-cache-size=SIZE, else the
// setting "CFGDatabaseSize", else 2 GiB.
inline constexpr std::uint64_t kDefaultIrCacheSize = std::uint64_t{2} << 30;
inline constexpr std::string_view kIrCacheSizeSetting = "CFGDatabaseSize";

// A size: decimal digits, then optionally K, M, G or T (powers of 1024, in
// either case) and optionally "B" or "iB" after the letter ("512M", "2GiB",
// "1048576"). Nullopt for anything else, or a size past 2^64 - 1.
std::optional<std::uint64_t> ParseIrCacheSize(std::string_view text);

// Registers the setting (once; its default is empty, meaning the default
// size). Call before settings are processed.
void RegisterIrCacheSizeSetting();

// The size the setting names, or the default when it names none. Nullopt with
// `error` set when its text is not a size.
std::optional<std::uint64_t> IrCacheSizeFromSettings(std::string& error);

}  // namespace Qor::Sentrel
