#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cfg/storage/OrdinalIdMap.h"

namespace Qor::IO {
namespace {

struct Object {
    std::uint32_t ordinal;
};

constexpr std::uint32_t kNone = OrdinalIdMap<Object>::kNoOrdinal;

// Objects whose ordinals collide, are missing or lie far off are kept beside
// the slots; every one keeps its own id through Insert, Update and Find.
TEST(OrdinalIdMapTest, EveryObjectKeepsItsIdWhateverItsOrdinal) {
    std::vector<Object> objects = {
        {0},       {1}, {1},  // two objects of different managers with one ordinal
        {kNone},              // no ordinal
        {5000000},            // far beyond the objects entered: not given a slot
        {2},       {7}, {kNone}, {0},
    };
    OrdinalIdMap<Object> map;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        map.Insert(&objects[i], objects[i].ordinal, 1000 + i);
    }
    EXPECT_EQ(map.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(map.Find(&objects[i], objects[i].ordinal), 1000 + i) << i;
        map.Update(&objects[i], objects[i].ordinal, i + 1);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(map.Find(&objects[i], objects[i].ordinal), i + 1) << i;
    }
    // Absent objects: one whose slot another holds, one past the slots, none.
    Object sharing{1};
    Object past{4000};
    Object without{kNone};
    for (Object* absent : {&sharing, &past, &without}) {
        EXPECT_EQ(map.Find(absent, absent->ordinal), 0u);
    }
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.Find(&objects[0], 0), 0u);
    EXPECT_EQ(map.Find(&objects[3], kNone), 0u);
}

// The slots follow the objects entered: a million objects in order all get
// slots and a later far ordinal does not make the map grow without bound.
TEST(OrdinalIdMapTest, ManyObjectsInOrder) {
    std::vector<Object> objects(1000000);
    OrdinalIdMap<Object> map;
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        objects[i].ordinal = i;
        map.Insert(&objects[i], i, i + 1);
    }
    Object far{~std::uint32_t{0} - 1};
    map.Insert(&far, far.ordinal, 7);
    for (std::uint32_t i = 0; i < objects.size(); i += 9973) {
        EXPECT_EQ(map.Find(&objects[i], i), i + 1u);
    }
    EXPECT_EQ(map.Find(&far, far.ordinal), 7u);
}

}  // namespace
}  // namespace Qor::IO
