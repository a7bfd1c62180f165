/*
 * Checks that SpellMessages replaces the code quoted in a message with the source text under the
 * finding's subject span. Whitespace in that text is collapsed, and text past 60 characters is
 * cut. The message stays as it was when there is no span, when the file does not hold the span, or
 * when the rule is one it does not rewrite (26481 here).
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/findings/Finding.h"
#include "host/findings/SourceFiles.h"

namespace Qor::Host {
namespace {

TEST(SpellMessagesTest, QuotesTheSpelledTextOfTheNamedCode) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("sentrel_spell_" + std::to_string(::getpid()) + ".cpp");
    std::ofstream(path)
        << "take(flag ? \"%x\"\n"
           "         : \"%u\");\n"
           "x = table[ 4 ];\n"
           "use(aVeryLongArrayNameThatGoesOnAndOnAndOnAndOnAndOnAndOnAndOnForeverMore);\n";
    const std::string file = path.string();
    // The message quotes 't1' where the source says flag; the rewrite must take the source's text.
    const std::string decay = "Expression 't1 ? \"%x\" : \"%u\"': No array to pointer decay. (b)";
    // The quoted '(int)table' shows a cast that the source does not.
    const std::string range =
        "Value 4 is outside the bounds (0, 3) of variable '(int)table'. Only index (c)";
    struct Case {
        int id;
        std::string message;
        SourceSpan subject;
        std::string expected;
    };
    // End columns point one past the last character kept: in 2:16 the 16 is the ')' after "%u",
    // and 3:10 is the '[' after table.
    const Case cases[] = {
        // Across lines, whitespace collapsed.
        {26485,
         decay,
         {1, 6, 2, 16},
         "Expression 'flag ? \"%x\" : \"%u\"': No array to pointer decay. (b)"},
        {26483,
         range,
         {3, 5, 3, 10},
         "Value 4 is outside the bounds (0, 3) of variable 'table'. Only index (c)"},
        // Cut after 60 characters.
        {26485,
         "Expression 'a': No array (d)",
         {4, 5, 4, 74},
         "Expression 'aVeryLongArrayNameThatGoesOnAndOnAndOnAndOnAndOnAndOnAndOnFo...': "
         "No array (d)"},
        // No span, a span the file does not hold, another rule: as it was.
        {26485, decay, {}, decay},
        {26485, decay, {9, 1, 9, 4}, decay},
        {26481, "Expression 'p': x", {3, 5, 3, 10}, "Expression 'p': x"},
    };
    SourceFiles sources([](std::string_view) { return std::nullopt; });
    for (const Case& c : cases) {
        std::vector<Finding> findings(1);
        findings[0].file = file;
        findings[0].line = 1;
        findings[0].id = c.id;
        findings[0].message = c.message;
        findings[0].subject = c.subject;
        SpellMessages(findings, sources);
        EXPECT_EQ(findings[0].message, c.expected);
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace Qor::Host
