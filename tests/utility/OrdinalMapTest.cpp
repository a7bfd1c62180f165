#include "utility/OrdinalMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

namespace Qor::Utility {
namespace {

struct Object {
    std::uint32_t ordinal;
    std::uint32_t GetOrdinal() const { return ordinal; }
};

constexpr std::uint32_t kNone = OrdinalMap<Object, int>::kNoOrdinal;

// Keys that share an ordinal (two managers), keys without one and keys far
// beyond the entries so far all keep their own values, each is entered once,
// and a key entered before the slots reached its ordinal is still found (and
// not entered a second time) once they have.
TEST(OrdinalMapTest, EveryKindOfKeyKeepsItsOwnEntry) {
    std::deque<Object> objects;
    auto make = [&objects](std::uint32_t ordinal) {
        return &objects.emplace_back(Object{ordinal});
    };
    OrdinalMap<Object, int> map;

    const Object* far = make(20'001);  // beyond the start: with the others
    const Object* none = make(kNone);
    EXPECT_TRUE(map.TryEmplace(far, 1));
    EXPECT_TRUE(map.TryEmplace(none, 2));

    std::vector<const Object*> first;
    std::vector<const Object*> second;
    for (std::uint32_t i = 0; i <= 20'005; i += 5) {  // the slots pass 20,001
        first.push_back(make(i));
        second.push_back(make(i));  // another manager's object of the same ordinal
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        map[first[i]] = static_cast<int>(10 + i);
        EXPECT_TRUE(map.TryEmplace(second[i], static_cast<int>(-10 - static_cast<int>(i))));
    }
    // Entering again changes nothing.
    EXPECT_FALSE(map.TryEmplace(far, 99));
    EXPECT_FALSE(map.TryEmplace(none, 99));
    EXPECT_FALSE(map.TryEmplace(first[3], 99));
    EXPECT_FALSE(map.TryEmplace(second[3], 99));
    map[far] += 100;
    map[second[5]] += 100;

    EXPECT_EQ(map.size(), 2 + first.size() + second.size());
    ASSERT_NE(map.Find(far), nullptr);
    EXPECT_EQ(*map.Find(far), 101);
    EXPECT_EQ(*map.Find(none), 2);
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_NE(map.Find(first[i]), nullptr) << i;
        EXPECT_EQ(*map.Find(first[i]), static_cast<int>(10 + i));
        EXPECT_EQ(*map.Find(second[i]), -10 - static_cast<int>(i) + (i == 5 ? 100 : 0));
    }
    EXPECT_EQ(map.Find(make(250)), nullptr);
    EXPECT_EQ(map.Find(make(20'001)), nullptr);
    EXPECT_EQ(map.Find(make(kNone)), nullptr);
}

}  // namespace
}  // namespace Qor::Utility
