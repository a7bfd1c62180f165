// A cache entry's payload read back: places come back on the same entities,
// made only when asked for, and damaged place bytes are refused while the
// payload is read, never when a place is asked for later.

#include "tools/sentrel/CachePayload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/storage/testing/PlaceText.h"
#include "cfg/storage/testing/SampleUnit.h"
#include "utility/IOException.h"

namespace Qor::Sentrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A few expressions (roots of node expressions) and symbols (formals) of the
// graphs, in a fixed order.
struct Entities {
    std::vector<const IR::Expression*> expressions;
    std::vector<const IR::Symbol*> symbols;
};

template <typename Graphs>
Entities Pick(const Graphs& graphs) {
    Entities entities;
    for (const auto& cfg : graphs) {
        for (const IR::Expression* formal : cfg->GetFormals()) {
            entities.symbols.push_back(formal->GetSymbol());
        }
        for (std::size_t id = 0; id < cfg->GetNodeCount(); ++id) {
            for (const IR::Expression* e : cfg->GetNode(id)->GetExpressions()) {
                entities.expressions.push_back(e);
            }
        }
    }
    return entities;
}

// The places of the placed entities and one unplaced expression. (Equal
// expressions may come back as one: the others are not compared.)
std::vector<std::string> Handful(const IO::LoadedUnit& unit) {
    const Entities entities = Pick(unit.graphs);
    const IR::LocationManager& locations = *unit.manager->GetLocationManager();
    std::vector<std::string> places;
    for (std::size_t i = 0; i < 7; ++i) {
        places.push_back(IO::Testing::DescribePlace(locations.GetPlace(entities.expressions[i])));
    }
    for (const IR::Symbol* s : {entities.symbols.front(), entities.symbols.back()}) {
        places.push_back(IO::Testing::DescribePlace(locations.GetPlace(s)));
    }
    return places;
}

// Asks every picked entity's place.
void AskAll(const IO::LoadedUnit& unit) {
    const Entities entities = Pick(unit.graphs);
    const IR::LocationManager& locations = *unit.manager->GetLocationManager();
    for (const IR::Expression* e : entities.expressions) {
        IO::Testing::DescribePlace(locations.GetPlace(e));
    }
    for (const IR::Symbol* s : entities.symbols) {
        IO::Testing::DescribePlace(locations.GetPlace(s));
    }
}

class CachePayloadTest : public ::testing::Test {
protected:
    // Places on a handful of expressions and symbols: two files, a spelling,
    // a system macro; the last symbol place has neither spelling nor template
    // name, so its flag byte is the payload's last but one.
    CachePayloadTest() {
        IR::LocationManager& locations = *unit_.manager->GetLocationManager();
        const std::vector<IR::Cfg*> graphs = unit_.Graphs();
        // Storing makes each call's target expression; pick entities after it.
        IO::WriteUnitToMemory(unit_.manager.get(), graphs);
        const Entities entities = Pick(graphs);
        EXPECT_GE(entities.expressions.size(), 7u);
        EXPECT_GE(entities.symbols.size(), 2u);
        for (std::size_t i = 0; i < 6 && i < entities.expressions.size(); ++i) {
            const char* file = i % 2 == 0 ? "/src/a.cpp" : "/src/b.h";
            IR::SourcePlace place{locations.MakeLocation(file, 10 + i, 2),
                                  locations.MakeLocation(file, 11 + i, 7),
                                  locations.MakeLocation(file, 10 + i, 4), nullptr, i == 3};
            if (i == 1) {
                place.spelling = locations.MakeLocation("/src/macros.h", 3, 5);
            }
            locations.SetPlace(entities.expressions[i], place);
        }
        for (const IR::Symbol* symbol : {entities.symbols.front(), entities.symbols.back()}) {
            const IR::Location* name = locations.MakeLocation("/src/a.cpp", 40, 9);
            locations.SetPlace(symbol, IR::SourcePlace{name, name, name, nullptr, false});
        }
        payload_ = MakeUnitPayload(unit_.manager.get(), graphs);
        IO::LoadedUnit original;
        original.manager = unit_.manager;
        original.graphs = unit_.graphs;
        expected_ = Handful(original);
    }

    IO::Testing::SampleUnit unit_ = IO::Testing::BuildSampleUnit();
    Bytes payload_;
    std::vector<std::string> expected_;
};

TEST_F(CachePayloadTest, PlacesComeBackWhenAskedForAfterThePayloadIsGone) {
    IO::LoadedUnit read = [&] {
        const Bytes copy = payload_;
        return ReadUnitPayload(copy);
    }();
    // The unit's own records make locations (node locations); places none yet.
    const IR::LocationManager& locations = *read.manager->GetLocationManager();
    const std::size_t made = locations.GetLocationCount();
    const Entities entities = Pick(read.graphs);
    EXPECT_TRUE(locations.HasPlace(entities.expressions[0]));
    EXPECT_FALSE(locations.HasPlace(entities.expressions[6]));
    EXPECT_EQ(locations.GetLocationCount(), made);
    ASSERT_NE(locations.GetPlace(entities.expressions[0]), nullptr);
    EXPECT_EQ(locations.GetLocationCount(), made + 3);

    EXPECT_EQ(Handful(read), expected_);
    EXPECT_EQ(locations.GetLocationCount(), made + 20);  // 8 places, two sharing one
    AskAll(read);
    EXPECT_EQ(locations.GetLocationCount(), made + 20);
}

TEST_F(CachePayloadTest, DamagedPlacesAreRefusedWhenRead) {
    Bytes badFlag = payload_;
    badFlag[badFlag.size() - 2] = 4;
    EXPECT_THROW(ReadUnitPayload(badFlag), Utility::IOException);

    // Any one byte of the places changed: refused now, or read places that
    // can all be asked for.
    std::size_t placesAt = 0;
    for (std::size_t i = 8; i > 0; --i) {
        placesAt = (placesAt << 8) | payload_[i - 1];
    }
    placesAt += 8;
    std::size_t refused = 0;
    for (std::size_t at = placesAt; at < payload_.size(); ++at) {
        for (const std::uint8_t change : {0x01, 0x80, 0xff}) {
            Bytes changed = payload_;
            changed[at] ^= change;
            std::optional<IO::LoadedUnit> read;
            try {
                read = ReadUnitPayload(changed);
            } catch (const Utility::IOException&) {
                ++refused;
                continue;
            }
            EXPECT_NO_THROW(AskAll(*read)) << at;
        }
    }
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace Qor::Sentrel
