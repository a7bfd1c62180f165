#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utility/WideString.h"

namespace Qor::Ombrix::Testing {

// The help address of a rule's link number, as every message ends in it.
inline Utility::WideString HelpAddress(std::uint32_t link) {
    return Utility::Utf8ToUtf16("https://sentrel.dev/fwlink/p/?LinkID=" + std::to_string(link));
}

// `text` closed by the rule tag and help address: text "(" tag ": " address ")".
inline Utility::WideString RuleMessage(std::u16string_view text, std::u16string_view tag,
                                       std::uint32_t link) {
    Utility::WideString message(text);
    message += u"(";
    message += tag;
    message += u": ";
    message += HelpAddress(link);
    message += u")";
    return message;
}

inline Utility::WideString Wide(std::string_view text) {
    return Utility::Utf8ToUtf16(text);
}

}  // namespace Qor::Ombrix::Testing
