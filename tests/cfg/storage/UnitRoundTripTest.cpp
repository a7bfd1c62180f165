/*
 * Checks that control-flow graphs written as a unit, either to a byte buffer or to a temporary
 * file, read back into a fresh manager with the same dump and no structural difference. Each test
 * builds a manager and its graphs, writes them with WriteUnitToMemory or WriteUnitToFile, and
 * reads them back with ReadUnitFromMemory or ReadUnitFromFile. It then compares the two sides
 * through Dump and DescribeDifference, or by pointer identity against the new manager's Make
 * calls. The cases cover deep expression chains and a class first reached through its own field.
 * They also check that class body lists come back only when stored as known, that a unit with its
 * extra-data section cut out reads with a default cast kind, and that an empty unit still yields a
 * manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "IrCompare.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/storage/UnitFile.h"
#include "cfg/storage/testing/SampleUnit.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"

namespace Qor::IO {
namespace {

using Testing::BuildSampleUnit;
using Testing::DescribeDifference;
using Testing::Dump;

// Pairs graphs by index, so the reader must return graphs in the order they were written; the
// ASSERT on the count leaves this helper before any index could run past the shorter list.
void ExpectSameGraphs(const Testing::SampleUnit& original, const LoadedUnit& read) {
    ASSERT_EQ(read.graphs.size(), original.graphs.size());
    for (std::size_t i = 0; i < read.graphs.size(); ++i) {
        IR::Cfg* a = original.graphs[i].get();
        IR::Cfg* b = read.graphs[i].get();
        // The graph index is streamed into each failure message so a mismatch names the graph;
        // DescribeDifference must return an empty string for the pair to count as equal.
        EXPECT_EQ(Dump(b), Dump(a)) << "graph " << i;
        EXPECT_EQ(DescribeDifference(a, b), "") << "graph " << i;
    }
}

TEST(UnitRoundTripTest, GraphsComeBackAsTheyWereThroughMemoryAndFiles) {
    Testing::SampleUnit unit = BuildSampleUnit();
    std::vector<IR::Cfg*> graphs = unit.Graphs();
    // The vector holds borrowed raw pointers; the sample unit keeps ownership through its own
    // graphs list, which ExpectSameGraphs reads.
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(unit.manager.get(), graphs);
    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    ExpectSameGraphs(unit, read);
    // The reader builds its own manager rather than reusing the writer's, so equal results come
    // from the bytes alone.
    EXPECT_NE(read.manager.get(), unit.manager.get());

    // Writing the read-back unit gives the same bytes.
    EXPECT_EQ(WriteUnitToMemory(read.manager.get(),
                                [&] {
                                    // Turns the owned read graphs into the raw-pointer list that
                                    // WriteUnitToMemory takes; writing them again must reproduce
                                    // the first bytes exactly, so a read followed by a write
                                    // changes nothing.
                                    std::vector<IR::Cfg*> g;
                                    for (auto& x : read.graphs) {
                                        g.push_back(x.get());
                                    }
                                    return g;
                                }()),
              bytes);

    // The process id in the name keeps test processes running at the same time from sharing one
    // temporary file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("sentrel_unit_" + std::to_string(::getpid()) + ".bin"))
                           .string();
    WriteUnitToFile(path, unit.manager.get(), graphs);
    // The file writer produces exactly as many bytes as the memory writer did for the same graphs.
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
    LoadedUnit fromFile = ReadUnitFromFile(path);
    // The file is removed before the graphs are compared, so an assertion failure in the
    // comparison still leaves no file behind.
    std::filesystem::remove(path);
    ExpectSameGraphs(unit, fromFile);
}

TEST(UnitRoundTripTest, ReadObjectsAreTheManagersInternedObjects) {
    Testing::SampleUnit unit = BuildSampleUnit();
    std::vector<IR::Cfg*> graphs = unit.Graphs();
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(unit.manager.get(), graphs);
    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    IR::TypeManager* tm = read.manager->GetTypeManager();
    IR::Cfg* f = read.graphs[0].get();
    // The formals of f: int* p and int n.
    IR::Type* ptrInt = f->GetFormals()[0]->GetType();
    // Pointer equality, not just equal content: the read formal's type is the very pointer-to-int
    // that the read manager's MakePointer interns.
    EXPECT_EQ(ptrInt, tm->MakePointer(IR::TypeKind::Pointer, tm->GetInt()));
    EXPECT_EQ(f->GetFormals()[1]->GetType(), tm->GetInt());
    IR::Symbol* n = f->GetFormals()[1]->GetSymbol();
    // Asking the local symbol manager for the same name, kind, type and context, with the context
    // being f's own symbol, must return the read parameter rather than make a new one.
    EXPECT_EQ(n, read.manager->GetExpressionManager()->GetLocalSymbolManager()->MakeVariable(
                     "n", IR::SymbolKind::Parameter, tm->GetInt(), f->GetSymbol()));
    // The class body came back with the struct.
    IR::Type* s = tm->MakeCSU(IR::TypeKind::Struct, "S");
    ASSERT_EQ(s->GetFields().size(), 2u);
    EXPECT_EQ(s->GetFields()[1]->GetName(), "next");
    // The self-referential field points back at the same interned S, so the cycle through the
    // field type was rebuilt as one object.
    EXPECT_EQ(s->GetFields()[1]->GetType(), tm->MakePointer(IR::TypeKind::Pointer, s));
    EXPECT_EQ(s->GetSize(), 16u);
    // MakeArray on the read S gives 3 × 16 = 48, so the array size follows the size the read
    // struct carries.
    EXPECT_EQ(tm->MakeArray(s, 3)->GetSize(), 48u);
    ASSERT_EQ(s->GetBaseClasses().size(), 1u);
    // The base entry resolves to the Class-kind type named Base, a different kind from the Struct
    // S that lists it.
    EXPECT_EQ(s->GetBaseClasses()[0]->GetType(), tm->MakeCSU(IR::TypeKind::Class, "Base"));
    EXPECT_NE(s->FindMember("a"), nullptr);
}

// The test passes only if a chain 100000 expressions deep both writes and reads back within the
// normal stack.
TEST(UnitRoundTripTest, DeepExpressionChainsNeedNoDeepStack) {
    constexpr std::size_t kDepth = 100000;
    Testing::SampleUnit unit = Testing::BuildDeepExpression(kDepth);
    std::vector<IR::Cfg*> graphs = unit.Graphs();
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(unit.manager.get(), graphs);
    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    ASSERT_EQ(read.graphs.size(), 1u);
    EXPECT_EQ(DescribeDifference(graphs[0], read.graphs[0].get()), "");
}

TEST(UnitRoundTripTest, AClassReachedFirstThroughItsOwnFieldIsStored) {
    // The field needs its class's name symbol, which needs the class, whose
    // body needs the field again: the body's references wait for the end of
    // the request.
    auto manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    IR::TypeManager* tm = manager->GetTypeManager();
    IR::Type* s = tm->MakeCSU(IR::TypeKind::Struct, "S");
    IR::Symbol* field = tm->GetSymbolManager()->MakeField(s, tm->GetInt(), "a", 0);
    tm->AddField(s, field);
    tm->SetFieldsKnown(s, true);
    // Adopt takes over the reference returned by CreateCfg, so the RefPtr alone releases the
    // graph.
    auto cfg = Utility::RefPtr<IR::Cfg>::Adopt(manager->CreateCfg("f"));
    IR::CfgNode* node =
        manager->AddExpression(cfg.get(), manager->GetExpressionManager()->MakeField(field));
    // Entry to node to exit, each through successor slot 0, makes the smallest graph holding the
    // one expression.
    cfg->SetSuccessor(cfg->GetEntry(), 0, node);
    cfg->SetSuccessor(node, 0, cfg->GetExit());
    std::vector<IR::Cfg*> graphs{cfg.get()};
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(manager.get(), graphs);
    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    ASSERT_EQ(read.graphs.size(), 1u);
    EXPECT_EQ(DescribeDifference(cfg.get(), read.graphs[0].get()), "");
    IR::Type* readS = read.manager->GetTypeManager()->MakeCSU(IR::TypeKind::Struct, "S");
    ASSERT_EQ(readS->GetFields().size(), 1u);
    // The field used by the read expression must be the very symbol in the read struct's field
    // list, so the cyclic request resolved to one object and not two.
    EXPECT_EQ(readS->GetFields()[0], read.graphs[0]->GetNode(3)->GetExpression()->GetSymbol());
}

// Runs all four combinations of the methods-known and fields-known flags; each list gets one
// entry, yet it reads back with that entry only when its flag was stored true, and empty
// otherwise.
TEST(UnitRoundTripTest, AClassBodyListIsReadOnlyWhenStoredAsKnown) {
    for (bool methodsKnown : {false, true}) {
        for (bool fieldsKnown : {false, true}) {
            // SCOPED_TRACE labels every failure inside this iteration with the flag combination
            // that produced it.
            SCOPED_TRACE(std::string("methods known ") + (methodsKnown ? "1" : "0") +
                         ", fields known " + (fieldsKnown ? "1" : "0"));
            auto manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
            IR::TypeManager* tm = manager->GetTypeManager();
            IR::ExpressionManager* em = manager->GetExpressionManager();
            IR::Type* s = tm->MakeCSU(IR::TypeKind::Struct, "S");
            IR::Symbol* field = tm->GetSymbolManager()->MakeField(s, tm->GetInt(), "a", 0);
            tm->AddField(s, field);
            tm->SetFieldsKnown(s, fieldsKnown);
            // The method symbol is made with null type and context; only its presence in the list
            // matters here.
            tm->AddMethod(s, em->GetGlobalSymbolManager()->MakeFunction("S::m", nullptr, nullptr));
            tm->SetMethodsKnown(s, methodsKnown);
            auto cfg = Utility::RefPtr<IR::Cfg>::Adopt(manager->CreateCfg("f"));
            IR::CfgNode* node = manager->AddExpression(cfg.get(), em->MakeField(field));
            cfg->SetSuccessor(cfg->GetEntry(), 0, node);
            cfg->SetSuccessor(node, 0, cfg->GetExit());
            std::vector<IR::Cfg*> graphs{cfg.get()};
            std::vector<std::uint8_t> bytes = WriteUnitToMemory(manager.get(), graphs);
            LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
            IR::Type* readS = read.manager->GetTypeManager()->MakeCSU(IR::TypeKind::Struct, "S");
            EXPECT_EQ(readS->AreMethodsKnown(), methodsKnown);
            EXPECT_EQ(readS->GetMethods().size(), methodsKnown ? 1u : 0u);
            EXPECT_EQ(readS->AreFieldsKnown(), fieldsKnown);
            EXPECT_EQ(readS->GetFields().size(), fieldsKnown ? 1u : 0u);
        }
    }
}

// Stands in for a unit from a writer that lacks the extra-data manager by cutting those bytes out,
// then checks that the reader falls back to defaults: a Narrow cast reads back as CastKind::None.
TEST(UnitRoundTripTest, AUnitWithoutExtraDataReadsWithDefaults) {
    auto manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    IR::ExpressionManager* em = manager->GetExpressionManager();
    IR::TypeManager* tm = manager->GetTypeManager();
    auto cfg = Utility::RefPtr<IR::Cfg>::Adopt(manager->CreateCfg("f"));
    IR::Expression* narrow =
        em->MakeUnary(IR::Operator::StaticCast, em->MakeIntegerConstant(1, tm->GetInt()),
                      tm->GetInt(), IR::CastKind::Narrow);
    IR::CfgNode* node = manager->AddExpression(cfg.get(), narrow);
    cfg->SetSuccessor(cfg->GetEntry(), 0, node);
    cfg->SetSuccessor(node, 0, cfg->GetExit());
    std::vector<IR::Cfg*> graphs{cfg.get()};
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(manager.get(), graphs);

    // As a writer without the manager writes it: not named in the header (its
    // name and version 1), no section (one group "expression", one entry: the
    // cast, id 2, kind 3).
    auto cut = [&bytes](std::string_view text, std::initializer_list<std::uint8_t> tail) {
        // The pattern is the text's bytes followed by the tail bytes, searched for as one run.
        std::vector<std::uint8_t> part(text.begin(), text.end());
        part.insert(part.end(), tail);
        auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
        // An ASSERT inside the lambda returns only from the lambda, so a missing pattern records a
        // failure and leaves the bytes unchanged.
        ASSERT_NE(at, bytes.end()) << text;
        // Only the first match is erased; a later identical run stays in place.
        bytes.erase(at, at + static_cast<std::ptrdiff_t>(part.size()));
    };
    // The name is removed together with its length byte (9, the letter count of "extradata") and
    // the version byte 1 that follows it.
    cut("\x09"
        "extradata",
        {1});
    // The section pattern carries the group name with its length byte 10, the letter count of
    // "expression".
    cut("extradata", {1, 10, 'e', 'x', 'p', 'r', 'e', 's', 's', 'i', 'o', 'n', 1, 2, 1, 3});
    const std::string tag = "SentrelUnit";
    // The manager count sits just past the tag and one more byte; lowering it from 9 to 8 keeps
    // the header consistent with the name that was cut out.
    ASSERT_EQ(bytes[tag.size() + 1], 9u);  // the number of managers
    bytes[tag.size() + 1] = 8;

    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    ASSERT_EQ(read.graphs.size(), 1u);
    const IR::Expression* cast = read.graphs[0]->GetNode(3)->GetExpression();
    EXPECT_EQ(cast->GetKind(), IR::Operator::StaticCast);
    // With the section gone, no cast kind is read for this node, so it takes the default None
    // instead of the Narrow it was built with.
    EXPECT_EQ(cast->GetCastKind(), IR::CastKind::None);
    EXPECT_EQ(cast->GetChild(0)->GetIntegerValue(), 1);
}

TEST(UnitRoundTripTest, AnEmptyUnitHoldsNoGraphs) {
    auto manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    // An empty graph list still writes a complete unit, and reading it gives a real manager with
    // no graphs.
    std::vector<std::uint8_t> bytes = WriteUnitToMemory(manager.get(), {});
    LoadedUnit read = ReadUnitFromMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(read.graphs.empty());
    EXPECT_NE(read.manager.get(), nullptr);
}

}  // namespace
}  // namespace Qor::IO
