/*
 * Checks that source places and template names set on a unit's expressions and symbols survive
 * being written after the unit and read back onto the reloaded graphs, and that damaged place data
 * throws IOException. Collect walks each graph's formals and node expression trees in a fixed
 * order, so the i-th entity of the written and the reloaded unit can be paired by index. The unit
 * is written once before places are set, so that calls gain their target expressions. Unit and
 * places then go into one buffer, and each part is read separately.
 */
#include "cfg/storage/PlaceRecords.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/UnitFile.h"
#include "cfg/storage/testing/PlaceText.h"
#include "cfg/storage/testing/SampleUnit.h"
#include "utility/IOException.h"

namespace Qor::IO {
namespace {

// Every expression of the graphs' nodes and every formal, in a fixed order.
struct Entities {
    std::vector<const IR::Expression*> expressions;
    std::vector<const IR::Symbol*> symbols;
};

// Walks each expression tree with an explicit stack and records a parent before its children.
// Since the children are pushed in order and popped from the back, the last child is visited
// first. The order is the same for the same graph, and pairing by index needs nothing more. Null
// children are skipped, so they take no index. A graph's formals come before its nodes.
Entities Collect(const std::vector<IR::Cfg*>& graphs) {
    Entities entities;
    for (IR::Cfg* cfg : graphs) {
        for (const IR::Expression* formal : cfg->GetFormals()) {
            entities.symbols.push_back(formal->GetSymbol());
        }
        for (std::size_t id = 0; id < cfg->GetNodeCount(); ++id) {
            std::vector<const IR::Expression*> stack(cfg->GetNode(id)->GetExpressions().begin(),
                                                     cfg->GetNode(id)->GetExpressions().end());
            while (!stack.empty()) {
                const IR::Expression* e = stack.back();
                stack.pop_back();
                if (e != nullptr) {
                    entities.expressions.push_back(e);
                    for (const IR::Expression* child : e->GetChildren()) {
                        stack.push_back(child);
                    }
                }
            }
        }
    }
    return entities;
}

// Returns raw pointers into the unit's graphs, so the LoadedUnit must outlive the returned vector.
std::vector<IR::Cfg*> Pointers(const LoadedUnit& unit) {
    std::vector<IR::Cfg*> graphs;
    for (const auto& cfg : unit.graphs) {
        graphs.push_back(cfg.get());
    }
    return graphs;
}

TEST(PlaceRecordsTest, PlacesComeBackOnTheSameExpressionsAndSymbols) {
    Testing::SampleUnit unit = Testing::BuildSampleUnit();
    const std::vector<IR::Cfg*> graphs = unit.Graphs();
    IR::LocationManager& locations = *unit.manager->GetLocationManager();
    // Writing makes each call's target expression; the places are stored after it.
    WriteUnitToMemory(unit.manager.get(), graphs);
    const Entities original = Collect(graphs);
    // With more than ten expressions the loop below reaches i = 9. That gives both files, both
    // flag values and at least one spelling.
    ASSERT_GT(original.expressions.size(), 10u);
    // Every third expression and every other symbol gets a place; some
    // have a spelling, some are from a system macro, two files.
    for (std::size_t i = 0; i < original.expressions.size(); i += 3) {
        const char* file = i % 2 == 0 ? "/src/a.cpp" : "/src/b.h";
        IR::SourcePlace place{locations.MakeLocation(file, i + 1, 2),
                              locations.MakeLocation(file, i + 2, 7),
                              locations.MakeLocation(file, i + 1, 4), nullptr, i % 4 == 0};
        if (i % 5 == 0) {
            place.spelling = locations.MakeLocation("/src/macros.h", 3, i + 1);
        }
        locations.SetPlace(original.expressions[i], place);
    }
    for (std::size_t i = 0; i < original.symbols.size(); i += 2) {
        const IR::Location* name = locations.MakeLocation("/src/a.cpp", 100 + i, 9);
        locations.SetPlace(original.symbols[i], IR::SourcePlace{name, name, name, nullptr, false});
    }
    // Symbols of template instantiations know the template's name for them.
    for (std::size_t i = 1; i < original.symbols.size(); i += 3) {
        locations.SetTemplateName(original.symbols[i], "Stack<T>::item" + std::to_string(i));
    }

    Utility::MemoryBinaryWriter writer;
    WriteUnit(writer, unit.manager.get(), graphs);
    // The unit's byte length marks where the place records start, so each part can be read back on
    // its own.
    const std::size_t unitSize = writer.GetSize();
    WritePlaces(writer, graphs);
    const std::vector<std::uint8_t> bytes = writer.ToVector();

    LoadedUnit read = ReadUnitFromMemory(bytes.data(), unitSize);
    // ReadPlaces returns the number of bytes it consumed. Equality with the remaining size shows
    // it read all the place records and nothing beyond them.
    EXPECT_EQ(ReadPlaces(std::span(bytes).subspan(unitSize), Pointers(read)),
              bytes.size() - unitSize);

    // Collecting the reloaded graphs in the same walk pairs each loaded entity with the written
    // one at the same index. The two size checks guard that pairing.
    const Entities loaded = Collect(Pointers(read));
    ASSERT_EQ(loaded.expressions.size(), original.expressions.size());
    ASSERT_EQ(loaded.symbols.size(), original.symbols.size());
    const IR::LocationManager& readLocations = *read.manager->GetLocationManager();
    for (std::size_t i = 0; i < original.expressions.size(); ++i) {
        // Places are compared through their descriptions, because the reloaded locations live in
        // the reloaded unit's LocationManager.
        EXPECT_EQ(Testing::DescribePlace(readLocations.GetPlace(loaded.expressions[i])),
                  Testing::DescribePlace(locations.GetPlace(original.expressions[i])))
            << "expression " << i;
    }
    for (std::size_t i = 0; i < original.symbols.size(); ++i) {
        EXPECT_EQ(Testing::DescribePlace(readLocations.GetPlace(loaded.symbols[i])),
                  Testing::DescribePlace(locations.GetPlace(original.symbols[i])))
            << "symbol " << i;
        EXPECT_EQ(readLocations.GetTemplateName(loaded.symbols[i]),
                  locations.GetTemplateName(original.symbols[i]))
            << "symbol " << i;
    }

    // Damaged places: a cut, a file index out of range, positions beyond the graphs.
    const std::vector<std::uint8_t> places(bytes.begin() + static_cast<std::ptrdiff_t>(unitSize),
                                           bytes.end());
    std::vector<std::vector<std::uint8_t>> damaged = {
        std::vector<std::uint8_t>(places.begin(), places.begin() + places.size() / 2),
        {0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0},
        {1, 1, 'f', 1, 0xa0, 0x8d, 0x06, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0},
        // A template name beyond the graphs' symbols; an empty one.
        {0, 0, 0, 1, 0xa0, 0x8d, 0x06, 1, 'x'},
        {0, 0, 0, 1, 1, 0},
    };
    for (const std::vector<std::uint8_t>& bad : damaged) {
        // Each damaged buffer is read against a freshly loaded unit, so places applied by an
        // earlier attempt cannot carry into the next one.
        LoadedUnit again = ReadUnitFromMemory(bytes.data(), unitSize);
        EXPECT_THROW(ReadPlaces(bad, Pointers(again)), Utility::IOException);
    }
}

}  // namespace
}  // namespace Qor::IO
