/*
 * Checks that NumberSet keeps integers as sorted, disjoint, inclusive ranges, merging overlapping
 * and touching ones and ignoring reversed bounds, and that Count and Contains work up to the full
 * 64-bit range.
 */
#include "cfg/configuration/NumberSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace Qor::Configuration {
namespace {

using ::testing::ElementsAre;
using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

TEST(NumberSetTest, MergesOverlappingAndAdjacentRanges) {
    NumberSet set;
    set.AddRange(10, 20);
    set.AddRange(1, 3);
    set.AddRange(4, 4);    // adjacent to 1-3
    set.AddRange(15, 30);  // overlaps 10-20
    set.AddRange(40, 35);  // empty
    set.Add(32);
    EXPECT_EQ(set.Ranges(), (Ranges{{1, 4}, {10, 30}, {32, 32}}));
    // Worked count: 1-4 holds 4 numbers, 10-30 holds 21 and 32 holds 1, so 26.
    EXPECT_EQ(set.Count(), 4u + 21u + 1u);
    set.AddRange(0, 100);
    EXPECT_EQ(set.Ranges(), (Ranges{{0, 100}}));
    // Iteration yields single numbers in ascending order whatever order the constructor was given.
    EXPECT_THAT(NumberSet({7, 3, 1, 2}), ElementsAre(1, 2, 3, 7));
}

TEST(NumberSetTest, HugeRangesCostOneEntryAndCountSaturates) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    NumberSet set;
    set.AddRange(1, 4000000000);
    EXPECT_EQ(set.Count(), 4000000000u);
    EXPECT_TRUE(set.Contains(4000000000));
    EXPECT_FALSE(set.Contains(0));
    set.AddRange(kMax - 1, kMax);
    set.AddRange(kMin, 0);
    EXPECT_EQ(set.Ranges(), (Ranges{{kMin, 4000000000}, {kMax - 1, kMax}}));
    set.AddRange(kMin, kMax);
    // The full range holds 2^64 numbers, one more than uint64 can hold, so Count stops at its
    // maximum.
    EXPECT_EQ(set.Count(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(set.Contains(kMin));
    EXPECT_TRUE(set.Contains(kMax));
}

}  // namespace
}  // namespace Qor::Configuration
