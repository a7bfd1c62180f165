#pragma once

#include <string>
#include <string_view>

namespace Qor::Utility {

// Wide text is UTF-16 (char16_t). The empty view is a null pointer and length 0.
using WideStringView = std::u16string_view;
using WideString = std::u16string;

// UTF-8 to UTF-16. Malformed input bytes become U+FFFD; never throws on content.
WideString Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(WideStringView text);

}  // namespace Qor::Utility
