/*
 * Checks the control-flow graph model that IrBuilder builds through Cfg and CfgManager. It covers
 * the three fixed nodes a new graph starts with, how call triples take ids and numbers, successor
 * slots and switch labels, the call target expression built on demand, and the internal errors
 * raised on misuse. Each test builds a fresh graph, adds or links nodes, then checks ids, kinds,
 * edges and per-node details. Refused operations are caught through InternalError, whose text is
 * compared with the failed condition. Several tests end with Validate, so the edits must also
 * leave a graph that the consistency check accepts.
 */
#include "cfg/cfg/Cfg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "cfg/cfg/Location.h"
#include "cfg/suppress/SuppressionManager.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using ::testing::ElementsAre;
using Testing::InternalError;
using Testing::IrBuilder;

// Entry is created with one successor slot and both exits with none; the graph's symbol is a
// function symbol named after the builder's argument.
TEST(CfgModelTest, NewGraphHasOnlyEntryExitAndExceptionExit) {
    IrBuilder g("main");
    const auto& nodes = g.Graph().GetNodes();
    ASSERT_EQ(nodes.size(), 3u);
    const CfgNodeKind kinds[] = {CfgNodeKind::Entry, CfgNodeKind::Exit, CfgNodeKind::ExceptionExit};
    for (std::size_t i = 0; i < 3; ++i) {
        // Ids follow creation order 0, 1, 2, and topo ids stay 0 until a numbering pass runs.
        EXPECT_EQ(nodes[i]->GetId(), i);
        EXPECT_EQ(nodes[i]->GetKind(), kinds[i]);
        EXPECT_EQ(nodes[i]->GetCfg(), &g.Graph());
        EXPECT_EQ(nodes[i]->GetTopoId(), 0u);
    }
    EXPECT_EQ(g.Entry(), nodes[0]);
    EXPECT_EQ(g.Exit(), nodes[1]);
    EXPECT_EQ(g.ExceptionExit(), nodes[2]);
    ASSERT_EQ(g.Entry()->GetSuccessorCount(), 1u);
    // Entry's single slot exists but holds no target until Link fills it.
    EXPECT_EQ(g.Entry()->GetSuccessor(0), nullptr);
    EXPECT_EQ(g.Exit()->GetSuccessorCount(), 0u);
    EXPECT_EQ(g.ExceptionExit()->GetSuccessorCount(), 0u);
    EXPECT_EQ(g.Graph().GetFunctionName(), "main");
    ASSERT_NE(g.Graph().GetSymbol(), nullptr);
    EXPECT_TRUE(g.Graph().GetSymbol()->IsFunction());

    EXPECT_TRUE(g.Entry()->GetPredecessors().empty());
    // Linking records the reverse edge too, so Exit gains Entry as its one predecessor.
    g.Link(g.Entry(), {g.Exit()});
    EXPECT_THAT(g.Exit()->GetPredecessors(), ElementsAre(g.Entry()));
    EXPECT_EQ(g.Exit()->GetPredecessorCount(), 1u);
    g.Graph().Validate();
}

// Ids 0 to 2 belong to the fixed nodes and 3 to the plain node, so the call takes 4 and its return
// and unwind nodes take 5 and 6. Call numbers count calls from 1 apart from ids, so the next call
// gets id 7 but number 2.
TEST(CfgModelTest, CallTripleTakesThreeConsecutiveIdsAndANumber) {
    IrBuilder g;
    g.Node();
    CfgNode* first = g.Call("g");
    ASSERT_EQ(first->GetId(), 4u);
    CfgNode* returnNode = g.Graph().GetNode(5);
    CfgNode* unwindNode = g.Graph().GetNode(6);
    EXPECT_EQ(first->GetKind(), CfgNodeKind::Call);
    EXPECT_TRUE(returnNode->IsCallReturn());
    EXPECT_TRUE(unwindNode->IsCallUnwind());
    EXPECT_EQ(first->GetReturnNode(), returnNode);
    EXPECT_EQ(first->GetUnwindNode(), unwindNode);
    EXPECT_EQ(returnNode->GetCallNode(), first);
    EXPECT_EQ(unwindNode->GetCallNode(), first);
    EXPECT_EQ(returnNode->GetSuccessorCount(), 1u);
    EXPECT_EQ(unwindNode->GetSuccessorCount(), 1u);
    EXPECT_EQ(first->GetCallNumber(), 1u);
    EXPECT_EQ(first->GetTarget(), g.Function("g"));
    // The return node is wired as the call's successor, which is why the call shows up as its
    // predecessor.
    EXPECT_THAT(returnNode->GetPredecessors(), ElementsAre(first));

    CfgNode* second = g.Call();
    EXPECT_EQ(second->GetId(), 7u);
    EXPECT_EQ(second->GetCallNumber(), 2u);
    // A call made without a name has no target symbol.
    EXPECT_EQ(second->GetTarget(), nullptr);
    g.Graph().Validate();
}

// A branch has exactly two slots, indices 0 and 1, so index 2 runs past the successor vector and
// throws std::out_of_range instead of returning null.
TEST(CfgModelTest, SuccessorIndexBeyondTheSlotsIsOutOfRange) {
    IrBuilder g;
    CfgNode* branch = g.Node(2);
    try {
        branch->GetSuccessor(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

// For a direct call, GetFunction builds a symbol expression on first use and returns the same
// pointer afterwards. GetExpressions lists that expression first, then each non-null argument in
// order, so the null argument drops out while the argument tagged 5 stays.
TEST(CfgModelTest, GetFunctionIsCachedAndRebuildsTheExpressions) {
    IrBuilder g;
    CfgNode* indirect = g.Call();
    // An indirect call has no target, so no function expression is built.
    EXPECT_EQ(indirect->GetFunction(), nullptr);

    CfgNode* call = g.Call("callee");
    Expression* x = g.Use("x");
    Expression* two = g.Constant(2);
    call->EditDetails().arguments = {
        {kArgumentOrdinary, x}, {kArgumentOrdinary, nullptr}, {5, two}};
    Expression* function = call->GetFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetKind(), Operator::Symbol);
    EXPECT_EQ(function->GetSymbol(), g.Function("callee"));
    EXPECT_EQ(call->GetFunction(), function);
    EXPECT_THAT(call->GetExpressions(), ElementsAre(function, x, two));
    // Without an index, GetExpression returns the first expression, here the function.
    EXPECT_EQ(call->GetExpression(), function);
    // Not a call: nothing.
    EXPECT_EQ(g.Node()->GetFunction(), nullptr);
}

// A switch starts with no slots. Each AddSwitchCase appends one slot and one label, and slot 0 is
// the default. Expression 0 is the selector, so label i lines up with slot i: slot 3 leads to
// targets[3] and expression 3 is labels[2], the constant 3.
TEST(CfgModelTest, SwitchGrowsOneSlotAndOneLabelPerCase) {
    IrBuilder g;
    Expression* selector = g.Use("x");
    CfgNode* node = g.Manager().AddSwitch(&g.Graph(), selector);
    EXPECT_EQ(node->GetSuccessorCount(), 0u);
    CfgNode* targets[] = {g.Node(), g.Node(), g.Node(), g.Node()};
    Expression* labels[] = {g.Constant(1), g.Constant(2), g.Constant(3)};
    g.Graph().AddSwitchCase(node, targets[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        g.Graph().AddSwitchCase(node, targets[i + 1], labels[i]);
    }
    ASSERT_EQ(node->GetSuccessorCount(), 4u);
    EXPECT_EQ(node->GetSuccessor(0), targets[0]);
    EXPECT_EQ(node->GetExpression(), selector);
    EXPECT_EQ(node->GetExpression(0), selector);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(node->GetSuccessor(i + 1), targets[i + 1]);
        EXPECT_EQ(node->GetExpression(i + 1), labels[i]);
    }
    EXPECT_THAT(targets[2]->GetPredecessors(), ElementsAre(node));
    // The default takes no label.
    CfgNode* other = g.Manager().AddSwitch(&g.Graph(), nullptr);
    // A label on the first case, the default, is refused.
    EXPECT_EQ(InternalError([&] { g.Graph().AddSwitchCase(other, targets[0], labels[0]); }),
              "caseLabel == NULL || slot != 0");
    // Without a switched expression the labels still line up with the slots.
    g.Graph().AddSwitchCase(other, targets[0], nullptr);
    g.Graph().AddSwitchCase(other, targets[1], labels[1]);
    EXPECT_EQ(other->GetExpression(), nullptr);
    EXPECT_EQ(other->GetExpression(1), labels[1]);
    g.Graph().Validate();
}

// The builder already made one node of each fixed kind, so adding another of any of them is
// refused and the count stays at 3.
TEST(CfgModelTest, AtMostOneEntryExitAndExceptionExit) {
    IrBuilder g;
    struct Row {
        CfgNodeKind kind;
        const char* error;
    };
    const Row rows[] = {
        {CfgNodeKind::Entry, "!\"Cfg cannot have multiple CfgEntry nodes\""},
        {CfgNodeKind::Exit, "!\"Cfg cannot have multiple CfgExit nodes\""},
        {CfgNodeKind::ExceptionExit, "!\"Cfg cannot have multiple CfgExceptionExit nodes\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(InternalError([&] { g.Graph().AddNode(g.Graph().MakeNode(row.kind)); }),
                  row.error);
    }
    EXPECT_EQ(g.Graph().GetNodeCount(), 3u);
    g.Graph().Validate();
}

// After SetType the function's symbol keeps its name and carries the given type. Passing the same
// type again changes nothing, while a different type is refused and leaves the symbol as it was.
TEST(CfgModelTest, SetTypeGivesTheFunctionItsTypeOnce) {
    IrBuilder g("fn");
    Symbol* before = g.Graph().GetSymbol();
    Type* type = g.Types().MakeFunction(TypeKind::Function, g.Int(), {});
    g.Graph().SetType(type);
    Symbol* after = g.Graph().GetSymbol();
    EXPECT_EQ(after->GetName(), before->GetName());
    EXPECT_EQ(after->GetType(), type);
    g.Graph().SetType(type);  // the same type again is harmless
    EXPECT_EQ(g.Graph().GetSymbol(), after);
    Type* other = g.Types().MakeFunction(TypeKind::Function, g.Types().GetVoid(), {});
    EXPECT_EQ(InternalError([&] { g.Graph().SetType(other); }),
              "!\"Cfg::SetType must be called exactly once\"");
    EXPECT_EQ(g.Graph().GetSymbol(), after);
}

// GetVaList returns the formal just before a trailing "..." formal. It returns null when there are
// no formals or no ellipsis.
TEST(CfgModelTest, VaListIsTheFormalBeforeAnEllipsis) {
    IrBuilder g;
    Cfg& cfg = g.Graph();
    Expression* format = g.Use("format", SymbolKind::Parameter);
    Expression* args = g.Use("args", SymbolKind::Parameter);
    EXPECT_EQ(cfg.GetVaList(), nullptr);
    cfg.AddFormal(format);
    cfg.AddFormal(args);
    EXPECT_EQ(cfg.GetVaList(), nullptr);
    cfg.AddFormal(g.Use("...", SymbolKind::Parameter));
    EXPECT_EQ(cfg.GetVaList(), args);
    EXPECT_THAT(cfg.GetFormals(), ElementsAre(format, args, ::testing::_));

    IrBuilder alone;
    // With a formal named "<...>" as the only one, there is no formal before it and GetVaList
    // stays null.
    alone.Graph().AddFormal(alone.Use("<...>", SymbolKind::Parameter));
    EXPECT_EQ(alone.Graph().GetVaList(), nullptr);
}

// Declaration nodes accept parameter, local, temporary and return variables, each with one slot. A
// null variable or a global is refused, while a static declaration begin accepts a global but not
// null.
TEST(CfgModelTest, DeclarationsNeedAVariableOfALocalKind) {
    IrBuilder g;
    CfgManager& m = g.Manager();
    Cfg* cfg = &g.Graph();
    for (SymbolKind kind :
         {SymbolKind::Parameter, SymbolKind::Local, SymbolKind::Temporary, SymbolKind::Return}) {
        // The kind's integer value keeps each variable name distinct.
        Symbol* variable = g.Variable("v" + std::to_string(static_cast<int>(kind)), kind);
        CfgNode* node = m.AddDeclaration(cfg, variable);
        EXPECT_EQ(node->GetKind(), CfgNodeKind::Declaration);
        EXPECT_EQ(node->GetVariable(), variable);
        EXPECT_EQ(node->GetSuccessorCount(), 1u);
    }
    Symbol* global = g.Variable("global", SymbolKind::GlobalVariable);
    EXPECT_EQ(InternalError([&] { m.AddDeclaration(cfg, nullptr); }), "variable");
    EXPECT_EQ(InternalError([&] { m.AddDeclaration(cfg, global); }),
              "variable->IsParameter() || variable->IsLocal() || variable->IsTemporary() || "
              "variable->IsReturn()");
    EXPECT_EQ(InternalError([&] { m.AddStaticDeclarationBegin(cfg, nullptr); }), "variable");
    EXPECT_EQ(m.AddStaticDeclarationBegin(cfg, global)->GetVariable(), global);
    g.Graph().Validate();
}

// When the thrown or caught type has a symbol, the node stores that symbol as its operand and
// leaves thrownType null; GetThrownType then reads the type back through the symbol. A pointer
// type is kept directly, with no operand.
TEST(CfgModelTest, ThrowAndCatchRecordANamedTypeByItsSymbol) {
    IrBuilder g;
    Type* named = g.Types().MakeCSU(TypeKind::Class, "Error");
    ASSERT_NE(named->GetSymbol(), nullptr);
    Type* unnamed = g.Types().MakePointer(TypeKind::Pointer, g.Int());
    Expression* thrown = g.Use("e");

    CfgNode* throwNamed = g.Manager().AddThrow(&g.Graph(), thrown, named);
    EXPECT_THAT(throwNamed->GetOperands(), ElementsAre(named->GetSymbol()));
    EXPECT_EQ(throwNamed->Details().thrownType, nullptr);
    EXPECT_EQ(throwNamed->GetThrownType(), named->GetSymbol()->GetType());
    EXPECT_EQ(throwNamed->GetExpression(), thrown);

    // A rethrow carries neither an expression nor a type.
    CfgNode* rethrow = g.Manager().AddThrow(&g.Graph(), nullptr, nullptr);
    EXPECT_EQ(rethrow->GetExpression(), nullptr);
    EXPECT_EQ(rethrow->GetThrownType(), nullptr);

    CfgNode* catchUnnamed = g.Manager().AddCatchBegin(&g.Graph(), unnamed);
    EXPECT_TRUE(catchUnnamed->GetOperands().empty());
    EXPECT_EQ(catchUnnamed->GetThrownType(), unnamed);
}

// A node copies the graph's current location, suppression and in-try flag when it is created, so
// later changes do not reach earlier nodes. AddNop makes a Nop node that is marked nopped and has
// no slots.
TEST(CfgModelTest, NodesTakeTheGraphsCurrentLocationSuppressionAndTryState) {
    IrBuilder g;
    Cfg& cfg = g.Graph();
    const Location* location = cfg.GetLocationManager()->MakeLocation("a.cpp", 12, 3);
    SuppressionManager& suppressions = *cfg.GetSuppressionManager();
    const Suppression* suppression =
        suppressions.AddNumber(suppressions.GetEmptySuppression(), 26481);
    cfg.SetCurrentLocation(location);
    cfg.SetCurrentSuppression(suppression);
    cfg.SetInTry(true);
    CfgNode* inside = g.Node();
    cfg.SetInTry(false);
    cfg.SetCurrentLocation(nullptr);
    CfgNode* outside = g.Manager().AddNop(&cfg);

    EXPECT_EQ(inside->GetLocation(), location);
    EXPECT_EQ(inside->GetSuppression(), suppression);
    EXPECT_TRUE(inside->IsInTry());
    EXPECT_FALSE(inside->IsNopped());
    EXPECT_EQ(outside->GetLocation(), nullptr);
    EXPECT_FALSE(outside->IsInTry());
    EXPECT_TRUE(outside->IsNopped());
    EXPECT_EQ(outside->GetSuccessorCount(), 0u);
    EXPECT_EQ(outside->GetKind(), CfgNodeKind::Nop);
}

}  // namespace
}  // namespace Qor::IR
