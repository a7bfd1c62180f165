#include "host/findings/CommentSuppressions.h"

#include <gtest/gtest.h>

namespace Qor::Host {
namespace {

// A small name table: "bounds.2" is two ids, numbers stand for themselves.
std::optional<std::set<int>> Resolve(std::string_view name) {
    if (name == "bounds.2") {
        return std::set<int>{26482, 26483};
    }
    // Only these two numbers resolve to themselves.
    if (name == "26490" || name == "26494") {
        return std::set<int>{std::stoi(std::string(name))};
    }
    // An unknown name resolves to nothing: in the cases, such a name alone suppresses nothing,
    // while '*' in the same list still covers every id.
    return std::nullopt;
}

// One query: whether id is suppressed on line, counted from 1, of text.
struct Case {
    const char* text;
    std::uint64_t line;
    int id;
    bool suppressed;
};

TEST(CommentSuppressionsTest, EachFormCoversItsLinesAndIds) {
    // The CRLF cases show that a carriage return does not spoil the list, and the BEGIN/END cases
    // show that lines before BEGIN and after END stay reported.
    const Case cases[] = {
        {"a[i] = 0;  // NOLINT\n", 1, 26482, true},
        {"a[i] = 0;  // NOLINT\n", 2, 26482, false},
        {"a[i] = 0;  // NOLINT(bounds.2)\n", 1, 26483, true},
        {"a[i] = 0;  // NOLINT(bounds.2)\n", 1, 26490, false},
        {"x;  // NOLINT( 26490 , 26494 )\n", 1, 26494, true},
        {"x;  // NOLINT(some-other-check)\n", 1, 26494, false},
        {"x;  // NOLINT(some-other-check, *)\n", 1, 26494, true},
        {"x;  // NOLINT(26490\n", 1, 26494, true},  // unclosed list: everything
        {"// NOLINTNEXTLINE\nx;\ny;\n", 1, 26490, false},
        {"// NOLINTNEXTLINE\nx;\ny;\n", 2, 26490, true},
        {"// NOLINTNEXTLINE\nx;\ny;\n", 3, 26490, false},
        {"// NOLINTNEXTLINE(26494)\r\nx;\r\n", 2, 26490, false},
        {"// NOLINTNEXTLINE(26494)\r\nx;\r\n", 2, 26494, true},
        {"a;\n// NOLINTBEGIN\nb;\n// NOLINTEND\nc;\n", 1, 26490, false},
        {"a;\n// NOLINTBEGIN\nb;\n// NOLINTEND\nc;\n", 3, 26490, true},
        {"a;\n// NOLINTBEGIN\nb;\n// NOLINTEND\nc;\n", 5, 26490, false},
        {"// NOLINTBEGIN(26490)\nb;\n// NOLINTEND(26490)\n", 2, 26494, false},
        {"// NOLINTBEGIN(26490)\nb;\n// NOLINTEND(26490)\n", 2, 26490, true},
        // An END closes only a BEGIN with the same list; the other stays open.
        {"// NOLINTBEGIN(26490)\nb;\n// NOLINTEND(26494)\nc;\n", 4, 26490, true},
        {"// NOLINTBEGIN(26490)\n// NOLINTBEGIN(26494)\n// NOLINTEND(26494)\nd;\n", 4, 26494,
         false},
        {"// NOLINTBEGIN(26490)\n// NOLINTBEGIN(26494)\n// NOLINTEND(26494)\nd;\n", 4, 26490, true},
        {"// NOLINTEND\nx;\n", 2, 26490, false},  // an END without BEGIN does nothing
        {"no marker here\n", 1, 26490, false},
    };
    for (const Case& c : cases) {
        // Each case is parsed afresh from its own text, so no marker carries over between cases.
        CommentSuppressions parsed = CommentSuppressions::Parse(c.text, Resolve);
        EXPECT_EQ(parsed.IsSuppressed(c.line, c.id), c.suppressed)
            << "text: " << c.text << " line " << c.line << " id " << c.id;
    }
}

// Every even-indexed line carries two markers, so a parser whose work grew with lines times
// markers would be slow here.
TEST(CommentSuppressionsTest, ManyLinesAndMarkersStayCheap) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += i % 2 == 0 ? "x; // NOLINT(26490) NOLINTNEXTLINE\n" : "y;\n";
    }
    CommentSuppressions parsed = CommentSuppressions::Parse(text, Resolve);
    EXPECT_TRUE(parsed.IsSuppressed(19999, 26490));
    EXPECT_TRUE(parsed.IsSuppressed(2, 26494));
    EXPECT_FALSE(parsed.IsSuppressed(3, 26494));
}

}  // namespace
}  // namespace Qor::Host
