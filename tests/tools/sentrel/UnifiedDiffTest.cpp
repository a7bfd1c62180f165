// The lines a unified diff adds, whatever its context size and however git
// names the files.

#include "tools/sentrel/UnifiedDiff.h"

#include <gtest/gtest.h>

namespace Qor::Sentrel {
namespace {

using Range = LineFilter::Range;

TEST(UnifiedDiffTest, AddedLinesOfEveryFileWithContextAndGitHeaders) {
    const std::string diff =
        "diff --git a/src/a.cpp b/src/a.cpp\n"
        "index 1111111..2222222 100644\n"
        "--- a/src/a.cpp\n"
        "+++ b/src/a.cpp\n"
        "@@ -1,4 +1,4 @@ int f()\n"
        " context 1\n"
        "-old 2\n"
        "+new 2\n"
        "+new 3\n"
        " context 4\n"
        "--- removed line that looks like a header\n"
        "\\ No newline at end of file\n"
        "@@ -10,0 +12,2 @@\n"
        "+new 12\n"
        "+new 13\n"
        "diff --git a/gone.h b/gone.h\n"
        "deleted file mode 100644\n"
        "--- a/gone.h\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-int gone;\n"
        "--- a/\"odd\\tname.h\"\n"
        "+++ \"b/odd\\tname\\303\\251.h\"\n"
        "@@ -0,0 +1 @@\n"
        "+x\n"
        "--- old/plain.h\t2024-01-01 00:00:00\n"
        "+++ /abs/plain.h\t2024-01-02 00:00:00\n"
        "@@ -1 +1 @@\r\n"
        "-a\n"
        "+b\n";
    std::string error;
    const std::optional<LineFilter> filter = ParseUnifiedDiff(diff, error);
    ASSERT_TRUE(filter) << error;
    const std::vector<LineFilter::Entry>& entries = filter->Entries();
    // There are three entries, not four: gone.h goes to /dev/null, adds no lines and gets no
    // entry.
    ASSERT_EQ(entries.size(), 3u);
    // The "b" of "b/src/a.cpp" is dropped but the slash after it stays.
    EXPECT_EQ(entries[0].name, "/src/a.cpp");
    EXPECT_EQ(entries[0].lines, (std::vector<Range>{{2, 3}, {12, 13}}));
    // The quoted name's escapes are decoded: \t becomes a tab and the octal escapes \303\251
    // become the bytes 0xC3 0xA9.
    EXPECT_EQ(entries[1].name, "/odd\tname\xc3\xa9.h");
    EXPECT_EQ(entries[1].lines, (std::vector<Range>{{1, 1}}));
    // A name without an a/ or b/ prefix is kept as it stands, and the tab with the timestamp after
    // it is cut off.
    EXPECT_EQ(entries[2].name, "/abs/plain.h");
    EXPECT_EQ(entries[2].lines, (std::vector<Range>{{1, 1}}));

    // Names match at a directory boundary.
    EXPECT_TRUE(filter->Passes("/w/src/a.cpp", 13));
    EXPECT_FALSE(filter->Passes("/w/src/a.cpp", 4));
    // "mysrc/a.cpp" ends in "src/a.cpp", but it does not match because the match must start at a
    // slash.
    EXPECT_FALSE(filter->Passes("/w/mysrc/a.cpp", 2));
    EXPECT_FALSE(filter->Touches("/w/gone.h"));
}

}  // namespace
}  // namespace Qor::Sentrel
