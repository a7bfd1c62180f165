/*
 * Builds help-page addresses for rule messages, writing the link number in decimal without any
 * formatting library, and appends the rule tag and address to message text.
 */
#include "extensions/ombrix/HelpLink.h"

namespace Qor::Ombrix {

Utility::WideString HelpAddress(std::uint32_t linkId) {
    Utility::WideString address(kHelpHost);
    address += u"/fwlink/p/?LinkID=";
    // Ten digits hold any 32-bit value. The do-while makes 0 give "0". For 407 the digits come out
    // as 7, 0, 4 and are appended in reverse as "407".
    char16_t digits[10] = {};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + linkId % 10);
        linkId /= 10;
    } while (linkId != 0);
    while (n > 0) {
        address.push_back(digits[--n]);
    }
    return address;
}

Utility::WideString WithRuleLink(std::u16string_view text, std::u16string_view ruleTag,
                                 std::uint32_t linkId) {
    Utility::WideString message(text);
    message += u'(';
    message += ruleTag;
    message += u": ";
    message += HelpAddress(linkId);
    message += u')';
    return message;
}

}  // namespace Qor::Ombrix
