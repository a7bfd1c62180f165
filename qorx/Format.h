#pragma once

#include <span>
#include <string_view>

#include "qorx/QorxApi.h"

namespace Qor::Qorx {

// printf-style formatting into wide text. `format` is a NUL-terminated UTF-16
// text; the conversions understood are
//   %d %i %u %x %X %c  with the length modifiers hh h l ll z (%lld, %llu, %zu, ...)
//   %s                 a NUL-terminated UTF-16 string (const char16_t*); null prints "(null)"
//   %%                 a percent sign
// with optional flags '-' and '0' and a decimal field width. Any other
// conversion is copied as written and consumes no argument. The arguments must
// match the conversions, as with printf. A null format gives the empty text.
QORX_API WideString Format(const char16_t* format, ...);

// A narrow text (UTF-8) as wide text. Malformed bytes become U+FFFD.
QORX_API WideString Widen(std::span<const char> text);
inline WideString Widen(std::string_view text) {
    return Widen(std::span<const char>(text.data(), text.size()));
}

}  // namespace Qor::Qorx
