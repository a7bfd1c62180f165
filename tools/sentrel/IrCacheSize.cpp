/*
 * Parses cache size limits such as "512M" and reads the cache size setting. The default size is
 * used when the setting is unregistered or empty.
 */
#include "tools/sentrel/IrCacheSize.h"

#include <cctype>
#include <limits>

#include "cfg/configuration/Context.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"

namespace Qor::Sentrel {

std::optional<std::uint64_t> ParseIrCacheSize(std::string_view text) {
    std::size_t i = 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Only leading ASCII digits are taken, so a sign or a leading space leaves i at 0 and the text
    // is refused.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        // value * 10 + digit fits exactly when value <= (max - digit) / 10, so this check runs
        // before the multiply could wrap.
        if (value > (kMax - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (i == 0) {
        return std::nullopt;
    }
    std::string_view unit = text.substr(i);
    if (unit.empty()) {
        return value;
    }
    // Units are binary and the letter may be lower case: "512M" is 512 << 20 = 536870912 bytes,
    // and "2g" is 2 << 30.
    int shift = 0;
    switch (std::toupper(static_cast<unsigned char>(unit.front()))) {
        case 'K':
            shift = 10;
            break;
        case 'M':
            shift = 20;
            break;
        case 'G':
            shift = 30;
            break;
        case 'T':
            shift = 40;
            break;
        default:
            return std::nullopt;
    }
    unit.remove_prefix(1);
    // Only B, b, iB or ib may follow the letter, so "2GB", "2GiB" and "2G" are accepted, while
    // "2GIB" and "2B" are not.
    if (!(unit.empty() || unit == "B" || unit == "b" || unit == "iB" || unit == "ib")) {
        return std::nullopt;
    }
    // Refuses a value whose shift would push bits past the top of 64 bits.
    if (value > (kMax >> shift)) {
        return std::nullopt;
    }
    return value << shift;
}

void RegisterIrCacheSizeSetting() {
    // Registered once, on the first call, with empty text, which stands for the default size.
    static Configuration::Setting setting(kIrCacheSizeSetting, "");
}

std::optional<std::uint64_t> IrCacheSizeFromSettings(std::string& error) {
    const Configuration::Setting* setting = Configuration::FindSetting(kIrCacheSizeSetting);
    if (setting == nullptr) {
        return kDefaultIrCacheSize;
    }
    const std::string text = setting->GetText(Configuration::Context());
    if (text.empty()) {
        return kDefaultIrCacheSize;
    }
    std::optional<std::uint64_t> size = ParseIrCacheSize(text);
    // Text that does not parse returns nullopt with `error` filled in for the caller to report.
    if (!size) {
        error = "setting " + std::string(kIrCacheSizeSetting) + ": '" + text +
                "' is not a size (e.g. 512M, 2G)";
    }
    return size;
}

}  // namespace Qor::Sentrel
