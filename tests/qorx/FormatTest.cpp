/*
 * Checks Format, a printf-style formatter that takes a UTF-16 pattern and returns a WideString,
 * and Widen, which turns UTF-8 into UTF-16. Each case holds a label for the failure message, the
 * formatted text and the text expected in UTF-8.
 */
#include "qorx/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "utility/WideString.h"

namespace Qor::Qorx {
namespace {

using Utility::Utf16ToUtf8;

struct FormatCase {
    const char* label;
    WideString actual;
    const char* expected;
};

TEST(FormatTest, Conversions) {
    const char16_t* name = u"a[i]";
    // The lowest 64-bit value is written as minus the maximum minus one, because
    // 9223372036854775808 does not fit a long long. Zero padding goes after the sign, so -12 at
    // width 5 becomes -0012. An unknown conversion is copied as text and uses no argument, so 3
    // still reaches %d.
    const FormatCase cases[] = {
        {"plain text", Format(u"no conversions"), "no conversions"},
        {"%lld", Format(u"%lld", -9223372036854775807LL - 1), "-9223372036854775808"},
        {"%llu", Format(u"%llu", 18446744073709551615ULL), "18446744073709551615"},
        {"%zu", Format(u"%zu", static_cast<std::size_t>(42)), "42"},
        {"%d", Format(u"%d %d", INT_MIN, 0), "-2147483648 0"},
        {"%u", Format(u"%u", 4294967295u), "4294967295"},
        {"%x %X", Format(u"%x %X", 0xbeefu, 0xbeefu), "beef BEEF"},
        {"%s wide", Format(u"'%s'", name), "'a[i]'"},
        {"%s null", Format(u"%s", static_cast<const char16_t*>(nullptr)), "(null)"},
        {"%%", Format(u"100%%"), "100%"},
        {"width", Format(u"[%5d][%-5d][%05d]", -12, 7, -12), "[  -12][7    ][-0012]"},
        {"unknown kept", Format(u"%q %d", 3), "%q 3"},
        {"trailing %", Format(u"end%"), "end%"},
        {"bounds message",
         Format(u"Value %lld is outside the bounds (0, %lld) of variable '%s'.", 10LL, 9LL, u"arr"),
         "Value 10 is outside the bounds (0, 9) of variable 'arr'."},
    };
    // Compared in UTF-8 so a failure prints readable text next to its label.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.actual), c.expected) << c.label;
    }
}

TEST(FormatTest, NonAsciiTextAndNullFormat) {
    // Characters outside ASCII pass through both the pattern and %s unchanged.
    EXPECT_EQ(Format(u"%s\u00e9", u"\u4e2d"), WideString(u"\u4e2d\u00e9"));
    // A null pattern gives an empty string instead of failing.
    EXPECT_TRUE(Format(nullptr).empty());
}

TEST(WidenTest, Utf8ToWide) {
    EXPECT_EQ(Widen(std::string_view("arr")), WideString(u"arr"));
    EXPECT_EQ(Widen(std::string_view("caf\xc3\xa9")), WideString(u"caf\u00e9"));
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD.
    EXPECT_EQ(Widen(std::string_view("\xff")), WideString(u"\ufffd"));
    EXPECT_TRUE(Widen(std::span<const char>()).empty());
}

}  // namespace
}  // namespace Qor::Qorx
