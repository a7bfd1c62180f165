#include "utility/InlineVector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

namespace Qor::Utility {
namespace {

using ::testing::ElementsAre;
using Small = InlineVector<int, 2>;

// Copies and moves, from a vector kept inline and from one on the heap.
TEST(InlineVectorTest, CopiesAndMovesKeepTheElementsWhereverTheyLive) {
    for (int count : {0, 2, 5}) {
        Small original;
        for (int i = 0; i < count; ++i) {
            original.push_back(i * 10);
        }
        Small copy(original);
        EXPECT_EQ(copy, original);
        Small assigned{7};
        assigned = original;
        EXPECT_EQ(assigned, original);

        Small moved(std::move(copy));
        EXPECT_EQ(moved, original);
        EXPECT_TRUE(copy.empty());
        copy.push_back(1);  // a moved-from vector is usable
        EXPECT_THAT(copy, ElementsAre(1));

        Small target{1, 2, 3};
        target = std::move(moved);
        EXPECT_EQ(target, original) << count;
    }
}

TEST(InlineVectorTest, GrowsPastItsRoomAndEditsInPlace) {
    Small v;
    v.push_back(1);
    v.push_back(2);
    EXPECT_EQ(v.capacity(), 2u);
    v.push_back(v[0]);  // an element of its own, while it moves to the heap
    EXPECT_THAT(v, ElementsAre(1, 2, 1));
    v.insert(v.begin() + 1, 9);
    EXPECT_THAT(v, ElementsAre(1, 9, 2, 1));
    v.erase(v.begin());
    EXPECT_THAT(v, ElementsAre(9, 2, 1));
    v.resize(5, v[1]);
    EXPECT_THAT(v, ElementsAre(9, 2, 1, 2, 2));
    v.resize(2);
    v.pop_back();
    EXPECT_THAT(v, ElementsAre(9));
    v.assign(3, 4);
    EXPECT_THAT(v, ElementsAre(4, 4, 4));
    v = {5, 6};
    EXPECT_THAT(v, ElementsAre(5, 6));
    v.clear();
    EXPECT_TRUE(v.empty());
}

}  // namespace
}  // namespace Qor::Utility
