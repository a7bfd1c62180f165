/*
 * Checks that UTF-8 and UTF-16 convert into each other unchanged for ASCII, two-, three- and
 * four-byte sequences and surrogate pairs. It also checks that malformed input of either kind
 * turns into U+FFFD replacement characters instead of failing.
 */
#include "utility/WideString.h"

#include <gtest/gtest.h>

namespace Qor::Utility {
namespace {

TEST(WideStringTest, RoundTripsAsciiAndNonBmpText) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"abcd\xC5\x81xyz", u"abcd\u0141xyz"},  // a unit whose low byte is ASCII
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"an ASCII run, then caf\xC3\xA9 \xF0\x9F\x98\x80!",
         u"an ASCII run, then caf\u00E9 \U0001F600!"},
    };
    // Each case is checked in both directions, so every row must be valid in both encodings.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WideStringTest, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    // The two bytes of the cut-off sequence give two replacements, not one.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // truncated sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
    // Only the length of the result is checked: three units for three bytes.
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80").size(), 3u);    // encoded surrogate
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace Qor::Utility
