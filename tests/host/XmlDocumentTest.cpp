/*
 * Tests the XML reader. A well-formed document becomes a tree of elements with decoded attributes
 * and text. Malformed input, nesting past kMaxXmlDepth and mismatched tags give null and a
 * non-empty error that names the line.
 */
#include "host/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace Qor::Host {
namespace {

TEST(XmlDocumentTest, ReadsElementsAttributesAndText) {
    std::string error;
    // Starts with a UTF-8 byte order mark and uses CRLF line ends, a prolog and a comment, all of
    // which must be skipped before the root element.
    auto root = ParseXml(
        "\xEF\xBB\xBF<?xml version='1.0'?>\r\n<!-- c -->\r\n"
        "<r a=\"1\" b='&lt;&amp;&quot;'>x &#65;&#x42;<![CDATA[<raw>]]><c/><d>t</d></r>\r\n",
        error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(root->name, "r");
    EXPECT_EQ(*root->FindAttribute("a"), "1");
    EXPECT_EQ(*root->FindAttribute("b"), "<&\"");
    EXPECT_EQ(root->FindAttribute("z"), nullptr);
    // Text joins the character data, the numeric references (&#65; gives A, &#x42; gives B) and
    // the CDATA content kept verbatim; the children's text, such as d's "t", stays out of it.
    EXPECT_EQ(root->text, "x AB<raw>");
    // Only elements count as children: c and d.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->FindChild("d")->text, "t");
    EXPECT_EQ(root->FindChild("e"), nullptr);
}

TEST(XmlDocumentTest, MalformedInputGivesAnError) {
    // Each case breaks one rule: no root, stray text, unclosed or crossed tags, two roots,
    // trailing text, a DTD, an unquoted or repeated attribute, '<' in a value, an unknown or
    // unterminated entity, a zero, surrogate, out-of-range or overflowing character reference, and
    // an unclosed comment, processing instruction or CDATA section.
    const char* cases[] = {
        "",
        "   ",
        "text",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "<a/>tail",
        "<!DOCTYPE a [<!ENTITY x 'y'>]><a/>",
        "<a x=1/>",
        "<a x='1' x='2'/>",
        "<a x='<'/>",
        "<a x='1",
        "<a",
        "< a/>",
        "<a>&bogus;</a>",
        "<a>&amp</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#99999999999999999999;</a>",
        "<a><!-- open</a>",
        "<?pi",
        "<a><![CDATA[x</a>",
        "</a>",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_EQ(ParseXml(text, error), nullptr) << '"' << text << '"';
        EXPECT_FALSE(error.empty()) << '"' << text << '"';
    }
}

TEST(XmlDocumentTest, DeepNestingIsRefusedWithoutRecursion) {
    // One level past the limit, and a far deeper document, must both be refused with the same
    // message; a parser that recursed per element could exhaust the stack on the 100000-level case
    // before its depth check ran.
    for (std::size_t depth : {kMaxXmlDepth + 1, std::size_t{100000}}) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += "<a>";
        }
        for (std::size_t i = 0; i < depth; ++i) {
            text += "</a>";
        }
        std::string error;
        EXPECT_EQ(ParseXml(text, error), nullptr) << depth;
        EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
    }
    std::string text;
    // Exactly kMaxXmlDepth levels still parses, so the limit is inclusive.
    for (std::size_t i = 0; i < kMaxXmlDepth; ++i) {
        text += "<a>";
    }
    for (std::size_t i = 0; i < kMaxXmlDepth; ++i) {
        text += "</a>";
    }
    std::string error;
    EXPECT_NE(ParseXml(text, error), nullptr) << error;
}

TEST(XmlDocumentTest, ErrorsNameTheLine) {
    std::string error;
    EXPECT_EQ(ParseXml("<a>\r\n\r\n<b></c></a>", error), nullptr);
    EXPECT_EQ(error, "line 3: end tag </c> does not match");
}

}  // namespace
}  // namespace Qor::Host
