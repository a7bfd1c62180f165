#pragma once

#include <string_view>

namespace Qor::Configuration {

// ASCII case folding for setting names, flag names, attribute names and
// attribute values. Bytes outside A-Z compare as they are, so UTF-8 text is
// compared byte for byte.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;

// Strict weak order for maps keyed by such names.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

}  // namespace Qor::Configuration
