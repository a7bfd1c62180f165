/*
 * Compares names byte by byte after folding only ASCII A-Z to lower case, and equality, the prefix
 * test and the map ordering all use the same Fold, so they always agree with one another.
 */
#include "cfg/configuration/CaseInsensitive.h"

#include <algorithm>

namespace Qor::Configuration {

namespace {
// Returning unsigned char makes bytes of 0x80 and above order after all ASCII bytes in
// CaseInsensitiveLess.
constexpr unsigned char Fold(char c) noexcept {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Because of folding, keys such as "Tool" and "TOOL" are equivalent, so a map keyed this way keeps
// only the first one inserted.
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

}  // namespace Qor::Configuration
