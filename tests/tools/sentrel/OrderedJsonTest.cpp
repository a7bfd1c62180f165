// Reading JSON and writing it back keeps what the writer made of it: member
// order, escapes, numbers and empty containers survive a round trip byte for
// byte.

#include "tools/sentrel/OrderedJson.h"

#include <gtest/gtest.h>

namespace Qor::Sentrel {
namespace {

// The input mixes unsorted keys, every escape form, raw multi-byte UTF-8, a large integer, a
// fraction, literals and empty containers. Each of these must come back unchanged after reading
// and writing.
TEST(OrderedJsonTest, RoundTripsByteForByte) {
    const std::string input =
        R"({"zeta": "first", "alpha": "quote \" backslash \\ tab \t nl \n bell \u0007 \/ \u00e9",)"
        R"( "utf8": "\u00e9 )"
        "\xe2\x80\xa8 \xf0\x9f\x98\x80"
        R"(", "numbers": [0, -7, 1152921504606846976, 2.5], "flags": [true, false, null],)"
        R"( "empty": [], "nothing": {}, "nested": {"#: -": "[1, 2]", "": 1}})";
    std::string error;
    const std::optional<JsonNode> node = ReadOrderedJson(input, error);
    ASSERT_TRUE(node) << error;
    ASSERT_EQ(node->members.size(), 8u);
    EXPECT_EQ(node->members[0].first, "zeta");
    EXPECT_EQ(node->members[1].first, "alpha");
    EXPECT_EQ(node->Find("alpha")->String(),
              "quote \" backslash \\ tab \t nl \n bell \a / \xc3\xa9");
    EXPECT_EQ(node->Path({"nested", "#: -"})->String(), "[1, 2]");
    for (unsigned indent : {0u, 2u}) {
        const std::string written = OrderedJsonText(*node, indent);
        const std::optional<JsonNode> again = ReadOrderedJson(written, error);
        ASSERT_TRUE(again) << error;
        // Writing the reread tree must give the same text again, for both compact and indented
        // output.
        EXPECT_EQ(OrderedJsonText(*again, indent), written);
        // Indent 0 gives text on a single line, while indent 2 breaks it into lines.
        EXPECT_EQ(written.find('\n') == std::string::npos, indent == 0) << written;
    }
    // Compact output has no spaces after separators and keeps each number as it was written.
    EXPECT_NE(OrderedJsonText(*node, 0).find(R"("numbers":[0,-7,1152921504606846976,2.5])"),
              std::string::npos);
}

// A missing value, an unclosed array, an unquoted key and 1000 nested brackets must each fail with
// a non-empty, one-line error.
TEST(OrderedJsonTest, MalformedTextIsAnError) {
    for (const std::string& text : {std::string("{\"a\": }"), std::string("[1, 2"),
                                    std::string("{a: 1}"), std::string(1000, '[')}) {
        std::string error;
        EXPECT_FALSE(ReadOrderedJson(text, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Qor::Sentrel
