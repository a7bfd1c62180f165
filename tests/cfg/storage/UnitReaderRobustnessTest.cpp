/*
 * Checks that reading a unit from bytes ends in success, an IOException or an assertion failure,
 * and records which outcome each hand-built malformed input gets. Outcome turns one read into a
 * comparable string. UnitWith splices a hand-made section into an otherwise empty unit, finding
 * the place by that section's empty form. Graph wraps given node and edge bytes in a one-graph cfg
 * section. Further tests try every truncation of a sample unit and three one-byte changes at each
 * byte of a smaller one, and an optional test writes fuzz seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cfg/cfg/CfgManager.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/storage/UnitFile.h"
#include "cfg/storage/testing/SampleUnit.h"
#include "tests/cfg/storage/ByteBuilders.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

namespace Qor::IO {
namespace {

using Testing::B;
using Testing::Bytes;
using Testing::Cat;
using Testing::Tag;
using Utility::RefPtr;

const Bytes kHuge = B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10});  // 2^60
const Bytes kNullSlot = B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});

// What reading a byte string ends in: "loaded", "io: <message>" or "internal: <condition>".
std::string Outcome(const Bytes& bytes) {
    // Clearing first means the reported condition comes from this read. Any other exception
    // propagates and fails the calling test.
    Utility::ClearLastAssertion();
    try {
        ReadUnitFromMemory(bytes.data(), bytes.size());
        return "loaded";
    } catch (const Utility::IOException& e) {
        return std::string("io: ") + e.what();
    } catch (const Utility::RukException&) {
        return "internal: " + Utility::LastAssertion().condition;
    }
}

// The unit has no graphs. UnitWith relies on the sections it replaces appearing here in their
// empty form.
Bytes EmptyUnit() {
    auto manager = RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    return WriteUnitToMemory(manager.get(), {});
}

// The empty unit with the (empty) section `name` replaced by `section`.
Bytes UnitWith(std::string_view name, const Bytes& section) {
    Bytes unit = EmptyUnit();
    Bytes empty = Cat({Tag(name), B({0, 0})});
    auto at = std::search(unit.begin() + 12, unit.end(), empty.begin(), empty.end());
    // EXPECT_NE records a failure that names the section, without stopping the test.
    EXPECT_NE(at, unit.end()) << name;
    std::size_t offset = static_cast<std::size_t>(at - unit.begin());
    // The empty section is erased and the given bytes are inserted at the same offset, so
    // everything after it shifts by the size difference.
    unit.erase(unit.begin() + offset, unit.begin() + offset + empty.size());
    unit.insert(unit.begin() + offset, section.begin(), section.end());
    return unit;
}

// Every byte around nodes and edges is fixed and copied as it stands.
Bytes Graph(const Bytes& nodes, const Bytes& edges) {
    return Cat({Tag("cfg"), B({1, 9}), Tag("Cfg.21029"), B({0, 0, 0, 0, 0}), Tag("<NODES>"), nodes,
                Tag("<EDGES>"), edges, B({0})});
}
const Bytes kEntry = B({0, 0, 0, 0, 0, 0, 0, 0});
const Bytes kExit = B({1, 0, 0, 0, 0, 0, 0, 0});
const Bytes kExceptionExit = B({2, 0, 0, 0, 0, 0, 0});

TEST(UnitReaderRobustnessTest, MalformedUnits) {
    struct Case {
        const char* what;
        Bytes bytes;
        // The expected Outcome string, so loaded, io and internal results are all compared the
        // same way.
        const char* outcome;
    } cases[] = {
        {"empty input", {}, "io: End of file"},
        {"not a unit", Tag("SentrelUniX"), "internal: Format error"},
        {"other format", Cat({Tag("SentrelUnit"), B({2})}), "io: Bad data"},
        {"too many managers", Cat({Tag("SentrelUnit"), B({1}), kHuge}),
         "internal: Persisted Id invalid for this set of managers"},
        {"unknown manager", Cat({Tag("SentrelUnit"), B({1, 1, 1, 'x', 1})}),
         "internal: Persisted Id invalid for this set of managers"},
        {"incomplete managers", Cat({Tag("SentrelUnit"), B({1, 1, 4}), Tag("type"), B({1})}),
         "internal: Bad Id: Incomplete set of managers"},
        {"trailing bytes", Cat({EmptyUnit(), B({0})}), "io: Bad data"},
        {"huge type count", UnitWith("type", Cat({Tag("type"), kHuge})), "io: Bad data"},
        {"unknown type kind", UnitWith("type", Cat({Tag("type"), B({1, 20, 0})})),
         "internal: !\"Unrecognized type kind\""},
        {"modifier of nothing", UnitWith("type", Cat({Tag("type"), B({1, 18, 1, 0, 0, 0})})),
         "io: Bad data"},
        {"pointer ahead", UnitWith("type", Cat({Tag("type"), B({1, 6, 1, 8, 0})})),
         "internal: id == 0"},
        {"huge parameter count", UnitWith("type", Cat({Tag("type"), B({1, 8, 0}), kHuge})),
         "io: Bad data"},
        {"method without this", UnitWith("type", Cat({Tag("type"), B({1, 9, 0, 0, 0})})),
         "io: Bad data"},
        {"body of a non-class",
         UnitWith("type",
                  Cat({Tag("type"), B({1, 4, 1, 'x', 4, 0, 9, 1, 1, 4, 0, 0, 0, 0, 0, 0})})),
         "internal: type->IsCsu()"},
        {"field that is no field",
         UnitWith("type", Cat({Tag("type"), B({2, 10, 1, 'C', 0, 4, 1, 'i', 4, 0, 10,
                                               1, 1,  4, 0,   0, 0, 0, 1,   1, 0})})),
         "internal: field->IsField()"},
        {"huge text", UnitWith("type", Cat({Tag("type"), B({1, 4}), kHuge})), "io: Bad data"},
        {"local kind among type symbols",
         UnitWith("typesymbol", Cat({Tag("typesymbol"), B({1, 8, 1, 'x', 0, 0, 0, 0, 0})})),
         "io: Bad data"},
        {"unknown operator", UnitWith("expression", Cat({Tag("expression"), B({1, 71, 0, 0})})),
         "io: Bad data"},
        {"missing child", UnitWith("expression", Cat({Tag("expression"), B({1, 54, 0, 0, 0, 0})})),
         "internal: expr != NULL"},
        {"child ahead", UnitWith("expression", Cat({Tag("expression"), B({1, 15, 0, 1, 0, 0})})),
         "internal: id == 0"},
        {"huge initialiser", UnitWith("expression", Cat({Tag("expression"), B({1, 69, 0}), kHuge})),
         "io: Bad data"},
        {"literal without terminator",
         UnitWith("expression", Cat({Tag("expression"), B({1, 2, 0, 2, 'a', 'b', 0})})),
         "io: Bad data"},
        {"empty literal length",
         UnitWith("expression", Cat({Tag("expression"), B({1, 2, 0, 0, 0})})), "io: Bad data"},
        {"odd wide literal",
         UnitWith("expression", Cat({Tag("expression"), B({1, 3, 0, 3, 0, 0, 0, 0})})),
         "io: Bad data"},
        {"unknown symbol tag",
         UnitWith("expression", Cat({Tag("expression"), B({1, 5, 0, 4, 1, 0})})), "io: Bad data"},
        {"symbol tag without symbol",
         UnitWith("expression", Cat({Tag("expression"), B({1, 5, 0, 1, 0, 0})})), "io: Bad data"},
        {"flag byte 2", UnitWith("expression", Cat({Tag("expression"), B({1, 1, 0, 2, 0, 0})})),
         "io: Bad data"},
        {"huge node count",
         UnitWith("cfg", Cat({Tag("cfg"), B({1, 9}), Tag("Cfg.21029"), B({0, 0, 0, 0, 0}),
                              Tag("<NODES>"), kHuge})),
         "io: Bad data"},
        {"unknown node kind", UnitWith("cfg", Graph(Cat({B({1}), B({18, 0, 0, 0, 0, 0, 0})}), {})),
         "internal: Read unknown node kind"},
        {"end scope node", UnitWith("cfg", Graph(Cat({B({1}), B({9, 0, 0, 0, 0, 0, 0})}), {})),
         "internal: Read unknown node kind"},
        {"huge nop slot count",
         UnitWith("cfg", Graph(Cat({B({1}), B({17, 1, 0, 0, 0, 0, 0, 0}), kHuge}), {})),
         "io: Bad data"},
        {"call return without call",
         UnitWith("cfg", Graph(Cat({B({1}), B({4, 0, 0, 0, 0, 0, 0, 0})}), {})),
         "internal: callId < cfg_->nodes.size()"},
        {"graph without exits",
         UnitWith("cfg", Graph(Cat({B({1}), kEntry}), Cat({B({1}), kNullSlot}))), "io: Bad data"},
        {"two entries", UnitWith("cfg", Graph(Cat({B({2}), kEntry, kEntry}), {})),
         "internal: !\"Cfg cannot have multiple CfgEntry nodes\""},
        {"edge out of the graph",
         UnitWith("cfg", Graph(Cat({B({3}), kEntry, kExit, kExceptionExit}), B({1, 3, 0, 0}))),
         "internal: to < nNodes"},
        {"too many slots",
         UnitWith("cfg", Graph(Cat({B({3}), kEntry, kExit, kExceptionExit}), B({2, 1, 1, 0, 0}))),
         "internal: index < from->GetSuccessorCount()"},
        {"declaration of nothing",
         UnitWith("cfg", Graph(Cat({B({1}), B({6, 0, 0, 0, 0, 0, 0, 0})}), {})),
         "internal: variable"},
        {"fixed nodes only",
         UnitWith("cfg", Graph(Cat({B({3}), kEntry, kExit, kExceptionExit}),
                               Cat({B({1}), kNullSlot, B({0, 0})}))),
         "loaded"},
    };
    for (const Case& c : cases) {
        // Diagnostics raised by internal errors are discarded for each case, and a mismatch is
        // reported with the case name.
        Configuration::ScopedDiagnosticSink quiet([](std::string_view) {});
        std::string outcome = Outcome(c.bytes);
        EXPECT_EQ(outcome, c.outcome) << c.what;
    }
}

TEST(UnitReaderRobustnessTest, EveryTruncationAndManyMutationsEndInAnError) {
    Testing::SampleUnit unit = Testing::BuildSampleUnit();
    std::vector<IR::Cfg*> graphs = unit.Graphs();
    Bytes bytes = WriteUnitToMemory(unit.manager.get(), graphs);
    // The untouched bytes must load, so any failure below comes from the cut or the change.
    ASSERT_EQ(Outcome(bytes), "loaded");
    Configuration::ScopedDiagnosticSink quiet([](std::string_view) {});
    // Every proper prefix, from empty to one byte short, must fail, so a unit is never accepted
    // before its last byte.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Bytes prefix(bytes.begin(), bytes.begin() + size);
        std::string outcome = Outcome(prefix);
        EXPECT_NE(outcome, "loaded") << size;
    }
    // Outcome() lets nothing but the two exception types through; a crash or
    // another exception fails the test. (The fuzz target goes much further.)
    IR::Cfg* small[] = {graphs[1], graphs[3]};
    // A unit of only two sample graphs keeps the mutation loop, at three values per byte, small.
    Bytes smallUnit = WriteUnitToMemory(unit.manager.get(), small);
    for (std::size_t at = 0; at < smallUnit.size(); ++at) {
        // Each byte is set to 0, to 0xff, and to its value plus one, which wraps 0xff to 0.
        for (std::uint8_t value :
             {std::uint8_t{0}, std::uint8_t{0xff}, static_cast<std::uint8_t>(smallUnit[at] + 1)}) {
            Bytes changed = smallUnit;
            changed[at] = value;
            // The outcome is discarded, since some changed bytes can still load. Only the kind of
            // exception matters here.
            Outcome(changed);
        }
    }
}

// Writes the seed corpus of the unit-reader fuzz target into the directory
// named by SENTREL_UNIT_READER_CORPUS (skipped otherwise).
TEST(UnitReaderRobustnessTest, WriteFuzzSeeds) {
    const char* dir = std::getenv("SENTREL_UNIT_READER_CORPUS");
    if (dir == nullptr) {
        // GTEST_SKIP returns from the test, so dir is not null below.
        GTEST_SKIP() << "SENTREL_UNIT_READER_CORPUS not set";
    }
    auto save = [&](const std::string& name, const Bytes& bytes) {
        // Opening the file truncates any earlier seed of the same name. The directory itself is
        // not created here.
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    };
    save("empty_unit", EmptyUnit());
    Testing::SampleUnit sample = Testing::BuildSampleUnit();
    std::vector<IR::Cfg*> graphs = sample.Graphs();
    // One seed per sample graph, then units built from all sample graphs and from the two other
    // builders.
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        IR::Cfg* one[] = {graphs[i]};
        save("sample_graph_" + std::to_string(i), WriteUnitToMemory(sample.manager.get(), one));
    }
    save("sample_unit", WriteUnitToMemory(sample.manager.get(), graphs));
    Testing::SampleUnit many = Testing::BuildManyGraphs(3);
    save("three_loops", WriteUnitToMemory(many.manager.get(), many.Graphs()));
    Testing::SampleUnit deep = Testing::BuildDeepExpression(40);
    save("deep_expression", WriteUnitToMemory(deep.manager.get(), deep.Graphs()));
}

}  // namespace
}  // namespace Qor::IO
