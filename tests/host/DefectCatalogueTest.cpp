/*
 * Tests ParseDefectCatalogue. One well-formed catalogue checks how text is whitespace-folded,
 * which elements are read and that defects keep document order. A list of malformed inputs must
 * each fail with an error beginning "defect catalogue: ".
 */
#include "host/DefectCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace Qor::Host {
namespace {

// The input uses CRLF line ends and a blank line before the XML declaration. Runs of whitespace
// fold to single spaces and are trimmed. Markup inside doc is dropped. `ownerContact` stays empty
// even though ownerURL is present.
TEST(DefectCatalogueTest, FoldsTextAndKeepsDocumentOrder) {
    std::string error;
    auto catalogue = ParseDefectCatalogue(
        "\r\n<?xml version='1.0'?>\r\n<DefectDefs>\r\n"
        "<DefectDefGroup guid='G' id='5' name='Group'>\r\n"
        "  <display> Shown\r\n  text </display>\r\n"
        "  <doc><p>one\r\n   two</p></doc>\r\n"
        "  <ownerURL>https://sentrel.dev</ownerURL>\r\n"
        "  <DefectDef guid='B' id='9' name='SECOND'><description><format>\r\n"
        "      Later one.\r\n   </format><helpURL>h</helpURL></description></DefectDef>\r\n"
        "  <DefectDef guid='A' id='7' name='FIRST'/>\r\n"
        "</DefectDefGroup></DefectDefs>\r\n",
        error);
    ASSERT_TRUE(catalogue.has_value()) << error;
    EXPECT_EQ(catalogue->groupId, 5);
    EXPECT_EQ(catalogue->display, "Shown text");
    EXPECT_EQ(catalogue->doc, "one two");
    EXPECT_EQ(catalogue->ownerContact, "");
    ASSERT_EQ(catalogue->defects.size(), 2u);
    // The defects keep document order, so id 9 comes before id 7. Find looks up by id and returns
    // null for the unknown id 8.
    EXPECT_EQ(catalogue->defects[0].id, 9);
    EXPECT_EQ(catalogue->defects[0].text, "Later one.");
    EXPECT_EQ(catalogue->defects[0].helpUrl, "h");
    EXPECT_EQ(catalogue->defects[1].name, "FIRST");
    EXPECT_EQ(catalogue->defects[1].text, "");
    EXPECT_EQ(catalogue->Find(7)->guid, "A");
    EXPECT_EQ(catalogue->Find(8), nullptr);
}

TEST(DefectCatalogueTest, MalformedCataloguesGiveAnError) {
    // The cases cover an unclosed root, a different root element, a root with no group, and groups
    // or defects whose id is missing, non-numeric, trailing junk or too large, or whose name is
    // missing.
    const char* cases[] = {
        "<DefectDefs>",
        "<Other/>",
        "<DefectDefs/>",
        "<DefectDefs><DefectDefGroup/></DefectDefs>",
        "<DefectDefs><DefectDefGroup id='x'/></DefectDefs>",
        "<DefectDefs><DefectDefGroup id='1'><DefectDef name='N'/></DefectDefGroup></DefectDefs>",
        "<DefectDefs><DefectDefGroup id='1'><DefectDef id='12x' name='N'/></DefectDefGroup>"
        "</DefectDefs>",
        "<DefectDefs><DefectDefGroup id='1'><DefectDef id='99999999999'/></DefectDefGroup>"
        "</DefectDefs>",
        "<DefectDefs><DefectDefGroup id='1'><DefectDef id='3'/></DefectDefGroup></DefectDefs>",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(ParseDefectCatalogue(text, error).has_value()) << text;
        EXPECT_TRUE(error.starts_with("defect catalogue: ")) << error;
    }
}

}  // namespace
}  // namespace Qor::Host
