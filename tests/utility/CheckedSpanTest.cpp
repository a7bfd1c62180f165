/*
 * Checks that CheckedSpan indexing out of range ends the process with a message containing
 * "checked span". This holds even for a default span, whose data is null. It also checks that
 * CheckedAt throws std::out_of_range with the standard vector subscript text.
 */
#include "utility/CheckedSpan.h"

#include <gtest/gtest.h>

namespace Qor::Utility {
namespace {

TEST(CheckedSpanTest, ReadsInRangeAndStopsTheProcessOutOfRange) {
    std::vector<int> v{1, 2, 3};
    CheckedSpan<int> s(v);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2], 3);
    // Index 3 equals the size, so it is the first index out of range.
    EXPECT_DEATH((void)s[3], "checked span");
    CheckedSpan<int> empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_DEATH((void)empty[0], "checked span");
}

TEST(CheckedSpanTest, CheckedAtRaisesTheVectorSubscriptError) {
    std::vector<int> v{1};
    EXPECT_EQ(CheckedAt(v, 0), 1);
    try {
        CheckedAt(v, 1);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

}  // namespace
}  // namespace Qor::Utility
