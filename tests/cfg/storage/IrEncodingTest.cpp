/*
 * Checks the byte encoding of storage sections against hand-built byte strings. The Storage
 * fixture builds one graph manager with a storage manager for each kind of object, links them all
 * through one lookup and leaves them in write mode. A test then requests objects and serializes a
 * single section to compare its bytes. ReadSections switches every manager to read mode and feeds
 * bytes back, so a test can check that what it reads equals what it wrote. The last tests write
 * whole units to memory: a changed version tag must be refused, and input the format cannot hold
 * must fail an internal assertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cfg/cfg/CfgManager.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/CfgStorageManager.h"
#include "cfg/storage/ExpressionStorageManager.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/LocationStorageManager.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SuppressionStorageManager.h"
#include "cfg/storage/SymbolStorageManager.h"
#include "cfg/storage/TypeStorageManager.h"
#include "cfg/storage/UnitFile.h"
#include "cfg/storage/testing/SampleUnit.h"
#include "cfg/suppress/SuppressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "tests/cfg/storage/ByteBuilders.h"
#include "tests/cfg/storage/IrCompare.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

namespace Qor::IO {
namespace {

using Testing::B;
using Testing::Bytes;
using Testing::Cat;
using Testing::Hex;
using Testing::Tag;
using Utility::RefPtr;
using namespace Qor::IR;

// Returns the condition text of the assertion that made f throw RukException. The last assertion
// is cleared first, so a stale one from an earlier test is never returned. If f finishes normally,
// a marker string is returned that no expected condition equals, so the test's comparison fails.
// Exceptions of any other type pass through.
std::string InternalError(const std::function<void()>& f) {
    Utility::ClearLastAssertion();
    try {
        f();
    } catch (const Utility::RukException&) {
        return Utility::LastAssertion().condition;
    }
    return "<no RukException>";
}

// The storage managers of one graph manager, for writing single sections.
class Storage : public ::testing::Test {
protected:
    // The storage manager constructors are only given the address of lookup_, so its fields can be
    // filled in afterwards, once every manager exists.
    Storage() {
        tm_ = cm_->GetTypeManager();
        em_ = cm_->GetExpressionManager();
        types_ = Adopt(new C_TypeStorageManager(tm_, &lookup_));
        typeSymbols_ = Adopt(
            new C_SymbolStorageManager(tm_->GetSymbolManager(), SymbolPartition::Type, &lookup_));
        globals_ = Adopt(new C_SymbolStorageManager(em_->GetGlobalSymbolManager(),
                                                    SymbolPartition::Global, &lookup_));
        locals_ = Adopt(new C_SymbolStorageManager(em_->GetLocalSymbolManager(),
                                                   SymbolPartition::Local, &lookup_));
        suppressions_ = Adopt(new C_SuppressionStorageManager(cm_->GetSuppressionManager()));
        locations_ = Adopt(new C_LocationStorageManager(cm_->GetLocationManager()));
        lookup_.typeStorageManager_ = types_.get();
        lookup_.typeSymbolStorageManager_ = typeSymbols_.get();
        lookup_.globalSymbolStorageManager_ = globals_.get();
        lookup_.localSymbolStorageManager_ = locals_.get();
        lookup_.suppressionStorageManager_ = suppressions_.get();
        lookup_.locationStorageManager_ = locations_.get();
        // extras_ is already set at this point, because its default member initializer runs before
        // the constructor body.
        lookup_.extraDataStorageManager_ = extras_.get();
        expressions_ = Adopt(new C_ExpressionStorageManager(em_, &lookup_));
        lookup_.expressionStorageManager_ = expressions_.get();
        graphs_ = Adopt(new C_CfgStorageManager(cm_.get(), &lookup_));
        // The extra-data section gathers records from the two sources registered here, the
        // expression and graph managers.
        extras_->AddSource(expressions_.get());
        extras_->AddSource(graphs_.get());
        // all_ holds a shared reference to every manager in this fixed order. The loops that begin
        // and end writing, and the RequestDeferred loops in the tests, go through the managers in
        // this order.
        for (StorageManager* sm : std::initializer_list<StorageManager*>{
                 types_.get(), typeSymbols_.get(), globals_.get(), locals_.get(),
                 suppressions_.get(), locations_.get(), extras_.get(), expressions_.get(),
                 graphs_.get()}) {
            all_.push_back(RefPtr<StorageManager>::Share(sm));
        }
        // Every manager is in write mode once the fixture is built, so a test can call Request at
        // once.
        for (auto& sm : all_) {
            sm->BeginWrite();
        }
    }
    // Ends writing on every manager, pairing with the BeginWrite calls in the constructor.
    ~Storage() override {
        for (auto& sm : all_) {
            sm->EndWrite();
        }
    }

    // Wraps a newly allocated manager in a RefPtr that takes over its reference.
    template <typename M>
    static RefPtr<M> Adopt(M* m) {
        return RefPtr<M>::Adopt(m);
    }

    // Serializes one manager's section into a memory writer and returns only those bytes.
    static Bytes Section(StorageManager& sm) {
        Utility::MemoryBinaryWriter w;
        sm.WriteSection(w);
        return w.ToVector();
    }
    // Lets a test name the object type, as in Section<Expression>(*expressions_). The cast to
    // StorageManager& picks the non-template overload. Passing sm unchanged would select this
    // template again and recurse.
    template <typename T>
    static Bytes Section(ObjectStorageManager<T>& sm) {
        return Section(static_cast<StorageManager&>(sm));
    }

    // Ends writing and reads `sections` (pairs of manager and bytes) in order.
    void ReadSections(std::initializer_list<std::pair<StorageManager*, Bytes>> sections) {
        // Resets every manager, not only the listed ones, into a fresh read state, so a test can
        // call this a second time, as ExpressionRecordsOfEachFamilyBothWays does.
        for (auto& sm : all_) {
            sm->EndWrite();
            sm->EndRead();
            sm->BeginRead();
        }
        // Each section gets its own reader over its bytes, in the order listed, and must consume
        // them exactly. On a leftover count, the failure message names the manager.
        for (const auto& [sm, bytes] : sections) {
            Utility::MemoryBinaryReader r(bytes.data(), bytes.size());
            sm->ReadSection(r);
            EXPECT_EQ(r.GetRemaining(), 0u) << sm->GetName();
        }
        // CompleteRead runs in a second pass, after every listed section has been read, so no
        // manager completes before a section listed after it is loaded.
        for (const auto& section : sections) {
            section.first->CompleteRead();
        }
    }

    // Declared first, so the graph manager exists before the constructor body asks it for its
    // type, expression, suppression and location managers.
    RefPtr<CfgManager> cm_ = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    TypeManager* tm_;
    ExpressionManager* em_;
    StorageManagerLookup lookup_;
    RefPtr<C_TypeStorageManager> types_;
    RefPtr<C_SymbolStorageManager> typeSymbols_, globals_, locals_;
    RefPtr<C_SuppressionStorageManager> suppressions_;
    RefPtr<C_LocationStorageManager> locations_;
    RefPtr<C_ExtraDataStorageManager> extras_ = Adopt(new C_ExtraDataStorageManager());
    RefPtr<C_ExpressionStorageManager> expressions_;
    RefPtr<C_CfgStorageManager> graphs_;
    // Every manager above in one list, for loops that treat them all alike.
    std::vector<RefPtr<StorageManager>> all_;
};

TEST_F(Storage, ExpressionRecords) {
    Expression* minusOne = em_->MakeIntegerConstant(-1, tm_->GetInt());
    Expression* two = em_->MakeIntegerConstant(2, tm_->GetInt());
    Expression* plus = em_->MakeBinary(Operator::Plus, minusOne, two, tm_->GetInt());
    Expression* text = em_->MakeString("abc");
    Expression* wide = em_->MakeWideString(u"\u00e9");
    Expression* half = em_->MakeFloatConstant(0.5);
    // Requesting plus also requests its two children. The six records therefore hold the two
    // constants first, as ids 1 and 2, and then plus, which refers to them by id.
    expressions_->Request(plus);
    expressions_->Request(text);
    expressions_->Request(wide);
    expressions_->Request(half);
    // int is the only type requested, so its id is 1, the second byte of each integer record.
    EXPECT_EQ(types_->IdOf(tm_->GetInt()), 1u);
    // The integers match a zigzag varint: -1 becomes 1 and 2 becomes 4. The string's length 4
    // counts its terminator. The last eight bytes of the 0.5 record are the little-endian IEEE
    // double 0x3FE0000000000000.
    EXPECT_EQ(Section<Expression>(*expressions_),
              Cat({Tag("expression"), B({6}), B({1, 1, 1, 0x01}),  // Constant, int, integer, -1
                   B({1, 1, 1, 0x04}),                             // Constant, int, integer, 2
                   B({54, 1, 1, 2}),                // Plus, int, children 1 and 2, no count
                   B({2, 0, 4, 'a', 'b', 'c', 0}),  // String, no type, 3 + 1 bytes
                   B({3, 0, 4, 0xe9, 0x00, 0, 0}),  // WideString, 1 unit + terminator
                   B({1, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}),  // Constant 0.5
                   B({0})}));                                   // no fixups
}

// One record of each operator family: leaf, payload held as extra data,
// unary, binary, cast with a kind, dynamic cast, unbound name. The records are
// exactly the graph format's; what they do not hold is in the extra data.
TEST_F(Storage, ExpressionRecordsOfEachFamilyBothWays) {
    Type* intT = tm_->GetInt();
    Expression* seven = em_->MakeIntegerConstant(7, intT);
    Expression* parameter = em_->MakeParameter(2, intT);
    Expression* negate = em_->MakeUnary(Operator::Negate, seven, intT, CastKind::None);
    Expression* plus = em_->MakeBinary(Operator::Plus, negate, parameter, intT);
    Expression* narrow = em_->MakeUnary(Operator::StaticCast, plus, intT, CastKind::Narrow);
    Expression* dynamic = em_->MakeDynamicCast(narrow, intT);
    Expression* unbound = em_->MakeUnboundReference("u", nullptr);
    // Only dynamic and unbound are requested; their operands are requested in turn and numbered
    // children first. That gives seven 1, negate 2, parameter 3, plus 4, narrow 5, dynamic 6 and
    // unbound 7, the ids used in the records and extras below.
    expressions_->Request(dynamic);
    expressions_->Request(unbound);

    const Bytes types = Cat({Tag("type"), B({1}), B({4, 3, 'i', 'n', 't', 4, 0}), B({0})});
    // The extra data is keyed by expression id. Id 3 carries the parameter index, 5 the cast kind
    // and 7 the name, the three payloads that their records leave out.
    const Bytes extras = Cat({Tag("extradata"), B({1}), B({10}), Tag("expression"), B({3}),
                              B({3, 1, 2}),         // id 3, the parameter's index 2
                              B({5, 1, 3}),         // id 5, the cast kind Narrow
                              B({7, 2, 1, 'u'})});  // id 7, the name "u"
    const Bytes records =
        Cat({Tag("expression"), B({7}), B({1, 1, 1, 14}),  // 1 Constant, int, integer, 7
             B({19, 1, 1}),                                // 2 Negate, int, child 1
             B({7, 1}),                                    // 3 Parameter, int: no payload
             B({54, 1, 2, 3}),                             // 4 Plus, int, children 2 and 3
             B({23, 1, 4}),                                // 5 StaticCast, int, child 4: no kind
             B({28, 0, 5, 1}),                             // 6 DynamicCast, no type, child 5, int
             B({11, 0}),                                   // 7 UnboundReference, no type: no name
             B({0})});
    // Each section is compared on its own, including the type section that the records point into
    // for int.
    EXPECT_EQ(Section(*types_), types);
    EXPECT_EQ(Section(*extras_), extras);
    EXPECT_EQ(Section(*expressions_), records);

    // Reading the same bytes gives the expressions back.
    auto describe = [](const Expression* e) {
        // Gathers every stored field and the kinds of the children, so expressions are compared by
        // content rather than by address.
        std::string text =
            std::string(ToString(e->GetKind())) + " cast " +
            std::to_string(static_cast<int>(e->GetCastKind())) + " index " +
            std::to_string(e->GetParameterIndex()) + " name '" + std::string(e->GetName()) +
            "' type " + (e->GetType() != nullptr ? ToDebugString(e->GetType()) : "-") +
            " operand " +
            (e->GetTypeOperand() != nullptr ? ToDebugString(e->GetTypeOperand()) : "-");
        for (const Expression* child : e->GetChildren()) {
            text += " (" + std::string(ToString(child->GetKind())) + ")";
        }
        return text;
    };
    const Expression* written[] = {seven, negate, parameter, plus, narrow, dynamic, unbound};
    // All three sections are read before any CompleteRead runs, with types listed first and extras
    // before expressions.
    ReadSections({{types_.get(), types}, {extras_.get(), extras}, {expressions_.get(), records}});
    // Ids start at 1, so written[id - 1] is the expression that was written with that id.
    for (std::uint64_t id = 1; id <= 7; ++id) {
        EXPECT_EQ(describe(expressions_->ObjectOf(id)), describe(written[id - 1])) << id;
    }
    // Without the extra data the records read with their defaults.
    ReadSections({{types_.get(), types}, {expressions_.get(), records}});
    EXPECT_EQ(expressions_->ObjectOf(3)->GetParameterIndex(), 0u);
    EXPECT_EQ(expressions_->ObjectOf(5)->GetCastKind(), CastKind::None);
    EXPECT_EQ(expressions_->ObjectOf(7)->GetName(), "");
    EXPECT_EQ(describe(expressions_->ObjectOf(4)), describe(plus));
}

TEST_F(Storage, SymbolReferencesNameTheirPartition) {
    Symbol* f = em_->GetGlobalSymbolManager()->MakeFunction("f", nullptr, nullptr);
    Symbol* x = em_->GetLocalSymbolManager()->MakeVariable("x", SymbolKind::Local, nullptr, f);
    Symbol* field = tm_->GetSymbolManager()->MakeMember(SymbolKind::Member1, "m", 3);
    Expression* fe = em_->MakeSymbol(f);
    Expression* xe = em_->MakeSymbol(x);
    Expression* me = em_->MakeField(field);
    expressions_->Request(fe);
    expressions_->Request(xe);
    expressions_->Request(me);
    // The three symbol references differ only in their third byte: 2 for the global, 1 for the
    // local and 3 for the type symbol. Each then refers to id 1, since each symbol is the first of
    // its own partition.
    EXPECT_EQ(Section<Expression>(*expressions_), Cat({Tag("expression"), B({3}), B({5, 0, 2, 1}),
                                                       B({5, 0, 1, 1}), B({4, 0, 3, 1}), B({0})}));
    // The local's record refers back to its function through a global reference.
    EXPECT_EQ(Section<Symbol>(*locals_),
              Cat({Tag("localsymbol"), B({1}), B({8, 1, 'x', 0, 2, 1, 0, 0}), B({0})}));
}

TEST_F(Storage, SuppressionNumbersAreVarints) {
    SuppressionManager* sm = cm_->GetSuppressionManager();
    // Both numbers are added on top of the empty suppression, so s holds 26494 and 300.
    const Suppression* s = sm->AddNumber(sm->AddNumber(sm->GetEmptySuppression(), 26494), 300);
    suppressions_->Request(s);
    suppressions_->Request(sm->GetEmptySuppression());
    // 300 is written as 0xac 0x02, that is 0x2c with the high bit set, then 2. 26494 is written as
    // 0xfe 0xce 0x01. In the record 300 comes first, though it was added second. The empty
    // suppression's record is a lone zero count, and the final zero ends the section.
    EXPECT_EQ(
        Section<const Suppression>(*suppressions_),
        Cat({Tag("suppression"), B({2}), B({2, 0xac, 0x02, 0xfe, 0xce, 0x01}), B({0}), B({0})}));
}

// A name is written in full the first time a section uses it (the empty name
// too), by number afterwards, and in full again in the next section written.
TEST_F(Storage, LocationsShareFileNames) {
    LocationManager* lm = cm_->GetLocationManager();
    for (const Location* l :
         {lm->MakeLocation("", 7, 8), lm->MakeLocation("a.c", 1, 2), lm->MakeLocation("b.h", 3, 4),
          lm->MakeLocation("a.c", 300, 5), lm->MakeLocation("", 9, 9)}) {
        locations_->Request(l);
    }
    EXPECT_EQ(Section<const Location>(*locations_),
              Cat({Tag("location"), B({5}), B({0, 0, 7, 8}), B({0, 3, 'a', '.', 'c', 1, 2}),
                   B({0, 3, 'b', '.', 'h', 3, 4}), B({2, 0xac, 0x02, 5}), B({1, 9, 9}), B({0})}));

    // Ending and beginning writing again forgets the name numbering, so "a.c" is written in full
    // once more.
    locations_->EndWrite();
    locations_->BeginWrite();
    locations_->Request(lm->MakeLocation("a.c", 1, 2));
    EXPECT_EQ(Section<const Location>(*locations_),
              Cat({Tag("location"), B({1}), B({0, 3, 'a', '.', 'c', 1, 2}), B({0})}));
}

// The class has one virtual method, one plain method and one int field, with both lists marked
// known. The three option sets below therefore change which parts its body holds.
TEST_F(Storage, ClassBodiesFollowTheStorageOptions) {
    Type* c = tm_->MakeCSU(TypeKind::Class, "C");
    Symbol* v = em_->GetGlobalSymbolManager()->MakeFunction("C::v", nullptr, nullptr);
    Symbol* plain = em_->GetGlobalSymbolManager()->MakeFunction("C::p", nullptr, nullptr);
    em_->GetGlobalSymbolManager()->SetVirtualKind(v, VirtualKind::Virtual, nullptr);
    Symbol* field = tm_->GetSymbolManager()->MakeField(c, tm_->GetInt(), "i", 0);
    tm_->AddMethod(c, v);
    tm_->AddMethod(c, plain);
    tm_->SetMethodsKnown(c, true);
    tm_->AddField(c, field);
    tm_->SetFieldsKnown(c, true);
    tm_->SetSize(c, 4);

    // Each call starts a fresh write on every manager, so records and numbering from the previous
    // call are not reused.
    auto section = [&](bool fields, bool methods, bool virtualOnly) {
        for (auto& sm : all_) {
            sm->EndWrite();
            sm->BeginWrite();
        }
        types_->SetStoreFields(fields);
        types_->SetStoreMethods(methods);
        types_->SetVirtualMethodsOnly(virtualOnly);
        types_->Request(c);
        // Deferred requests can add work to other managers, so the passes repeat until a whole
        // pass reports none. RequestDeferred is on the left of ||, so every manager runs in every
        // pass.
        for (bool more = true; more;) {
            more = false;
            for (auto& sm : all_) {
                more = sm->RequestDeferred() || more;
            }
        }
        return Section<Type>(*types_);
    };
    // The class's record alone; its body goes to the fixup block, whose first byte is the length
    // of the rest, 15, 13 and 9 below.
    Bytes classRecord = B({10, 1, 'C', 4});
    Bytes intRecord = B({4, 3, 'i', 'n', 't', 4, 0});  // the field's type, requested by the body
    // Fixup block: length, one fixup, id 1, size 4, no bases, no qualifier, the methods
    // part, the fields part (symbols as tagged references; the field's context, the
    // class's name symbol, is type symbol 1 and the field 2).
    EXPECT_EQ(section(true, true, false),
              Cat({Tag("type"), B({2}), classRecord, intRecord,
                   B({15, 1, 1, 4, 0, 0, 1, 2, 2, 1, 2, 2, 1, 1, 3, 2})}));
    // Only the virtual method; not all methods are virtual, so not marked known.
    EXPECT_EQ(section(true, true, true), Cat({Tag("type"), B({2}), classRecord, intRecord,
                                              B({13, 1, 1, 4, 0, 0, 0, 1, 2, 1, 1, 1, 3, 2})}));
    // With neither fields nor methods stored, int is never requested. The section then holds only
    // the class record, and each body part in its fixup is zero.
    EXPECT_EQ(section(false, false, false),
              Cat({Tag("type"), B({1}), classRecord, B({9, 1, 1, 4, 0, 0, 0, 0, 0, 0})}));
}

TEST_F(Storage, GraphOfOnlyItsFixedNodes) {
    auto cfg = RefPtr<Cfg>::Adopt(cm_->CreateCfg("g"));
    graphs_->Request(cfg.get());
    // A graph fresh from CreateCfg has only its three fixed nodes. The head carries the version
    // tag Cfg.21029, which reading checks, as UnitVersionTest shows.
    Bytes section = Section<Cfg>(*graphs_);
    Bytes nodes = Cat({Tag("<NODES>"), B({3}), B({0, 0, 0, 0, 0, 0, 0, 0}),  // Entry, no conditions
                       B({1, 0, 0, 0, 0, 0, 0, 0}),                          // Exit, no conditions
                       B({2, 0, 0, 0, 0, 0, 0})});                           // ExceptionExit
    Bytes edges = Cat(
        {Tag("<EDGES>"), B({1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0, 0})});
    Bytes head = Cat({Tag("cfg"), B({1}), B({9}), Tag("Cfg.21029"), B({2, 1}),  // function g
                      B({0}), B({0}), B({0}), B({0})});  // no text, formals, return, calls
    EXPECT_EQ(section, Cat({head, nodes, edges, B({0})}));
}

// One record of every node kind that can be stored, written exactly as the
// graph format gives it; the call's failure postcondition, which the format
// has no place for, goes to the extra data. Reading the same bytes back (in a
// whole unit) gives the graph as it was.
TEST_F(Storage, NodeRecordsOfEveryKindBothWays) {
    Type* intT = tm_->GetInt();
    auto cfg = RefPtr<Cfg>::Adopt(cm_->CreateCfg("g"));
    Symbol* h = em_->GetGlobalSymbolManager()->MakeFunction("h", nullptr, nullptr);
    Symbol* x =
        em_->GetLocalSymbolManager()->MakeVariable("x", SymbolKind::Local, intT, cfg->GetSymbol());
    Expression* xe = em_->MakeSymbol(x);
    CfgNode* call = cm_->AddCall(cfg.get(), h);  // 3, with 4 and 5
    call->EditDetails().arguments = {{kArgumentOrdinary, em_->MakeIntegerConstant(1, intT)}};
    call->EditDetails().failurePostconditions.push_back(
        Condition{"f", {em_->MakeIntegerConstant(2, intT)}, nullptr, nullptr, nullptr, nullptr});
    CfgNode* branch = cm_->AddBranch(cfg.get(), xe);                                         // 6
    CfgNode* expression = cm_->AddExpression(cfg.get(), em_->MakeIntegerConstant(3, intT));  // 7
    CfgNode* ret = cm_->AddReturn(cfg.get(), nullptr);                                       // 8
    CfgNode* declaration = cm_->AddDeclaration(cfg.get(), x);                                // 9
    CfgNode* staticBegin = cm_->AddStaticDeclarationBegin(cfg.get(), x);                     // 10
    CfgNode* staticEnd = cm_->AddStaticDeclarationEnd(cfg.get());                            // 11
    CfgNode* rethrow = cm_->AddThrow(cfg.get(), nullptr, intT);                              // 12
    CfgNode* catchBegin = cm_->AddCatchBegin(cfg.get(), intT);                               // 13
    CfgNode* catchEnd = cm_->AddCatchEnd(cfg.get());                                         // 14
    CfgNode* sw = cm_->AddSwitch(cfg.get(), xe);                                             // 15
    CfgNode* nop = cm_->AddNop(cfg.get());                                                   // 16
    nop->EditDetails().text = "n";
    cfg->AddSwitchCase(sw, nop, nullptr);
    cfg->AddSwitchCase(sw, cfg->GetExit(), em_->MakeIntegerConstant(4, intT));
    // Each pair sets successor 0 of its first node, and nullptr stands for ExceptionExit. The
    // call's second successor, the CallUnwind node 5, therefore leads there.
    std::pair<CfgNode*, CfgNode*> chain[] = {{cfg->GetEntry(), call},
                                             {call->GetSuccessor(0), branch},
                                             {call->GetSuccessor(1), nullptr},
                                             {branch, expression},
                                             {expression, declaration},
                                             {declaration, staticBegin},
                                             {staticBegin, staticEnd},
                                             {staticEnd, rethrow},
                                             {rethrow, catchBegin},
                                             {catchBegin, catchEnd},
                                             {catchEnd, sw},
                                             {ret, cfg->GetExit()}};
    for (auto [from, to] : chain) {
        cfg->SetSuccessor(from, 0, to != nullptr ? to : cfg->GetExceptionExit());
    }
    // The branch's second successor is the return, which the chain sends on to Exit.
    cfg->SetSuccessor(branch, 1, ret);
    graphs_->Request(cfg.get());
    // The same fixed-point loop as in ClassBodiesFollowTheStorageOptions, so every object the
    // graph needs is requested before the sections are written.
    for (bool more = true; more;) {
        more = false;
        for (auto& sm : all_) {
            more = sm->RequestDeferred() || more;
        }
    }

    // Every node record here starts with its kind and six zero bytes. The Nop is written out by
    // hand, since its second byte is 1.
    auto node = [](int kind, Bytes fields) { return Cat({B({kind, 0, 0, 0, 0, 0, 0}), fields}); };
    const Bytes graph =
        Cat({Tag("cfg"), B({1}), B({9}), Tag("Cfg.21029"), B({2, 1}),  // function g
             B({0}), B({0}), B({0}), B({1}),              // no text, formals, return; 1 call
             Tag("<NODES>"), B({17}), node(0, B({0})),    // Entry, no preconditions
             node(1, B({0})),                             // Exit, no postconditions
             node(2, {}),                                 // ExceptionExit
             node(3, B({2, 2, 1, 0, 1, 1, 2, 1, 0, 0})),  // Call h, f: 1, kind 0, 1 argument
                                                          // (ordinary, 2), call 1, no pre/post
             node(4, B({0})),                             // CallReturn, no expression
             node(5, {}),                                 // CallUnwind
             node(13, B({4})),                            // Branch on x (expression 4)
             node(15, B({5})),                            // Expression 3 (expression 5)
             node(16, B({0})),                            // Return, no expression
             node(6, B({1, 1})),                          // Declaration of local 1
             node(7, B({1, 1})),                          // StaticDeclarationBegin
             node(8, {}),                                 // StaticDeclarationEnd
             node(10, B({0, 1})),                         // Throw: rethrow, type int
             node(11, B({1})),                            // CatchBegin int
             node(12, {}),                                // CatchEnd
             node(14, B({4, 1, 6})),                      // Switch on x, 1 case, label 6
             B({17, 1, 0, 0, 0, 0, 0, 1, 'n', 0}),        // Nop (flag 0 set), "n", no slots
             Tag("<EDGES>"), B({1, 3, 0,  0, 2,  4, 5,  1, 6,  1, 2,  2, 7,  8, 1,  9, 1,
                                1, 1, 10, 1, 11, 1, 12, 1, 13, 1, 14, 1, 15, 2, 16, 1, 0}),
             B({0})});
    const Bytes extras = Cat({Tag("extradata"), B({1}), B({3}), Tag("cfg"), B({1}),
                              B({1, 11}),  // graph 1, 11 bytes: 1 call, node 3, 1 condition
                              B({1, 3, 1, 1, 'f', 1, 3, 0, 0, 0, 0})});  // "f" (3), no parts
    // Hex turns a mismatch into readable text in the failure message.
    EXPECT_EQ(Hex(Section(*extras_)), Hex(extras));
    EXPECT_EQ(Hex(Section<Cfg>(*graphs_)), Hex(graph));

    std::vector<Cfg*> graphs{cfg.get()};
    // Writing a whole unit must embed both sections byte for byte, which std::search checks.
    // Reading the unit back must give a graph with no difference and must restore the call's
    // failure postcondition from the extra data.
    const Bytes unit = WriteUnitToMemory(cm_.get(), graphs);
    for (const Bytes* section : {&extras, &graph}) {
        EXPECT_NE(std::search(unit.begin(), unit.end(), section->begin(), section->end()),
                  unit.end());
    }
    LoadedUnit read = ReadUnitFromMemory(unit.data(), unit.size());
    ASSERT_EQ(read.graphs.size(), 1u);
    EXPECT_EQ(Testing::DescribeDifference(cfg.get(), read.graphs[0].get()), "");
    EXPECT_EQ(read.graphs[0]->GetNode(3)->GetFailurePostconditions().size(), 1u);
}

TEST(UnitVersionTest, AGraphOfAnotherVersionIsRefused) {
    Testing::SampleUnit unit = Testing::BuildSampleUnit();
    std::vector<Cfg*> graphs = unit.Graphs();
    Bytes bytes = WriteUnitToMemory(unit.manager.get(), graphs);
    const std::string version = "Cfg.21029";
    // Only the first occurrence of the tag in the unit is changed.
    auto at = std::search(bytes.begin(), bytes.end(), version.begin(), version.end());
    ASSERT_NE(at, bytes.end());
    // Each copy of the unit has exactly one character of the tag changed: a '9' becomes '8' and
    // anything else becomes '9'. For example, index 4 gives "Cfg.91029" and the last index gives
    // "Cfg.21028". Every copy must be refused with the exact message.
    for (std::size_t i = 0; i < version.size(); ++i) {
        Bytes changed = bytes;
        std::string other = version;
        other[i] = other[i] == '9' ? '8' : '9';
        std::copy(other.begin(), other.end(), changed.begin() + (at - bytes.begin()));
        try {
            ReadUnitFromMemory(changed.data(), changed.size());
            ADD_FAILURE() << "accepted " << other;
        } catch (const Utility::IOException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Incompatible Cfg version \"" + other + "\", expecting \"Cfg.21029\"");
        }
    }
}

TEST(UnitWriterTest, WhatTheFormatCannotHoldIsAnInternalError) {
    auto cm = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    auto cfg = RefPtr<Cfg>::Adopt(cm->CreateCfg("h"));
    // A call with no function cannot be written in the format, so writing it must fail the
    // node->GetFunction() assertion.
    CfgNode* call = cm->AddCall(cfg.get(), nullptr);  // indirect
    cfg->SetSuccessor(cfg->GetEntry(), 0, call);
    std::vector<Cfg*> graphs{cfg.get()};
    EXPECT_EQ(InternalError([&] { WriteUnitToMemory(cm.get(), graphs); }), "node->GetFunction()");

    // A graph made by another CfgManager cannot be written with cm's managers. The assertion's
    // condition is the negated string literal.
    auto other = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    auto foreign = RefPtr<Cfg>::Adopt(other->CreateCfg("x"));
    std::vector<Cfg*> mixed{foreign.get()};
    EXPECT_EQ(InternalError([&] { WriteUnitToMemory(cm.get(), mixed); }),
              "!\"Graphs of a unit must share their managers\"");
}

}  // namespace
}  // namespace Qor::IO
