/*
 * Checks CfgManager. It either makes the collaborator managers it lacks or uses those it is given,
 * and the graphs it creates share them and keep them alive. Compact drops nodes the entry cannot
 * reach and renumbers the rest in walk order, keeping fixed nodes first and call triples
 * contiguous. FinishCfg compacts before binding temporaries, and CloneCfg copies every node, edge
 * and triple into an independent graph. A CfgSequencer chains calls to the functions it is given.
 */
#include "cfg/cfg/CfgManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cfg/cfg/Location.h"
#include "cfg/suppress/SuppressionManager.h"
#include "cfg/symbol/Auxiliary.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using ::testing::ElementsAre;
using Testing::GraphBuilder;
using Testing::InternalError;
using Testing::IrBuilder;
using Utility::RefPtr;

// Collects the ids of the given nodes in the order given, for comparison with an expected list.
std::vector<std::uint64_t> Ids(std::initializer_list<const CfgNode*> nodes) {
    std::vector<std::uint64_t> ids;
    for (const CfgNode* node : nodes) {
        ids.push_back(node->GetId());
    }
    return ids;
}

TEST(CfgManagerTest, MissingCollaboratorsAreMade) {
    // Adopt takes over the reference returned by the Create function.
    auto manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    ASSERT_NE(manager->GetTypeManager(), nullptr);
    ASSERT_NE(manager->GetExpressionManager(), nullptr);
    EXPECT_NE(manager->GetSuppressionManager(), nullptr);
    EXPECT_NE(manager->GetAuxiliary(), nullptr);
    EXPECT_NE(manager->GetLocationManager(), nullptr);
    // The made managers are wired together: the expression manager uses the same type manager and
    // the same local symbol manager.
    EXPECT_EQ(manager->GetExpressionManager()->GetTypeManager(), manager->GetTypeManager());
    EXPECT_NE(manager->GetTypeManager()->GetLocalSymbolManager(), nullptr);
    EXPECT_EQ(manager->GetExpressionManager()->GetLocalSymbolManager(),
              manager->GetTypeManager()->GetLocalSymbolManager());

    auto cfg = RefPtr<Cfg>::Adopt(manager->CreateCfg("f"));
    EXPECT_EQ(cfg->GetExpressionManager(), manager->GetExpressionManager());
    EXPECT_EQ(cfg->GetTypeManager(), manager->GetTypeManager());
    EXPECT_EQ(cfg->GetSuppressionManager(), manager->GetSuppressionManager());
    EXPECT_EQ(cfg->GetLocationManager(), manager->GetLocationManager());
    // The graph keeps its managers alive past the manager that made it.
    manager.reset();
    // The expression manager still works after the manager that supplied it has been released.
    EXPECT_NE(cfg->GetExpressionManager()->MakeIntegerConstant(1, nullptr), nullptr);
}

TEST(CfgManagerTest, GivenCollaboratorsAreUsedAndTheExpressionManagerRegistered) {
    auto types = RefPtr<TypeManager>::Adopt(CreateTypeManager());
    auto expressions = RefPtr<ExpressionManager>::Adopt(CreateExpressionManager(types.get()));
    auto suppressions = RefPtr<SuppressionManager>::Adopt(CreateSuppressionManager());
    Auxiliary auxiliary;
    auto manager = RefPtr<CfgManager>::Adopt(
        CreateCfgManager(types.get(), expressions.get(), suppressions.get(), &auxiliary));
    EXPECT_EQ(manager->GetTypeManager(), types.get());
    EXPECT_EQ(manager->GetExpressionManager(), expressions.get());
    EXPECT_EQ(manager->GetSuppressionManager(), suppressions.get());
    EXPECT_EQ(manager->GetAuxiliary(), &auxiliary);
    // The given expression manager has been registered with the symbol manager of the given type
    // manager.
    EXPECT_EQ(types->GetSymbolManager()->GetExpressionManager(), expressions.get());
}

// entry → a → call(g); return → b → exit; unwind → onlyByUnwind → exception exit;
// dead → b (nothing reaches dead). Nodes are made out of walk order.
struct Scattered {
    // In creation order the ids are b 3, the call triple 4 to 6, a 7, dead 8 and onlyByUnwind 9,
    // so Compact must move nearly every node.
    GraphBuilder g;
    CfgNode* b = g.Node();
    CfgNode* call = g.Call("g");
    CfgNode* a = g.Node();
    CfgNode* dead = g.Node();
    CfgNode* onlyByUnwind = g.Node();
    Scattered() {
        g.Link(g.Entry(), {a}).Link(a, {call}).Link(call->GetReturnNode(), {b});
        g.Link(b, {g.Exit()}).Link(call->GetUnwindNode(), {onlyByUnwind});
        g.Link(onlyByUnwind, {g.ExceptionExit()}).Link(dead, {b});
    }
};

TEST(CfgManagerTest, CompactRemovesWhatTheEntryCannotReachAndRenumbersInWalkOrder) {
    Scattered s;
    Cfg& cfg = s.g.Graph();
    CfgNode* returnNode = s.call->GetReturnNode();
    CfgNode* unwindNode = s.call->GetUnwindNode();
    // Only dead is removed, leaving 9 of the 10 nodes.
    EXPECT_EQ(s.g.Manager().Compact(&cfg), 1u);
    ASSERT_EQ(cfg.GetNodeCount(), 9u);
    EXPECT_EQ(Ids({cfg.GetEntry(), cfg.GetExit(), cfg.GetExceptionExit(), s.a, s.call, returnNode,
                   unwindNode, s.onlyByUnwind, s.b}),
              (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    cfg.Validate();
    // Removing dead also takes it out of b's list.
    EXPECT_THAT(s.b->GetPredecessors(), ElementsAre(returnNode));

    // Everything reachable now: nothing removed, nothing moved.
    EXPECT_EQ(s.g.Manager().Compact(&cfg), 0u);
    EXPECT_EQ(Ids({s.a, s.call, s.b}), (std::vector<std::uint64_t>{3, 4, 8}));
}

// Nothing reaches the call, so all three nodes of its triple go, even though its return node has
// an edge to the exit.
TEST(CfgManagerTest, CompactRemovesAnUnreachableCallTripleWhole) {
    GraphBuilder g;
    g.Link(g.Entry(), {g.Exit()});
    CfgNode* call = g.Call("unused");
    g.Link(call->GetReturnNode(), {g.Exit()});
    EXPECT_EQ(g.Manager().Compact(&g.Graph()), 3u);
    EXPECT_EQ(g.Graph().GetNodeCount(), 3u);
    g.Graph().Validate();
}

TEST(CfgManagerTest, CompactKeepsATripleTogetherWhenItsReturnNodeIsReachedFirst) {
    GraphBuilder g;
    CfgNode* branch = g.Node(2);
    CfgNode* call = g.Call("g");
    // The branch's first slot leads to the return node, so the walk reaches the return node before
    // the call.
    g.Link(g.Entry(), {branch}).Link(branch, {call->GetReturnNode(), call});
    g.Link(call->GetReturnNode(), {g.Exit()});
    EXPECT_EQ(g.Manager().Compact(&g.Graph()), 0u);
    // The triple still comes out as 4, 5 and 6, with the call first.
    EXPECT_EQ(Ids({branch, call, call->GetReturnNode(), call->GetUnwindNode()}),
              (std::vector<std::uint64_t>{3, 4, 5, 6}));
    g.Graph().Validate();
}

TEST(CfgManagerTest, CompactPutsEntryAndExitsFirstWhereverTheyWere) {
    auto manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    auto cfg = RefPtr<Cfg>::Adopt(
        new Cfg(manager->GetExpressionManager(), manager->GetTypeManager(),
                manager->GetSuppressionManager(), manager->GetLocationManager(), "read"));
    auto make = [&](CfgNodeKind kind) {
        CfgNodeHandle node = cfg->MakeNode(kind);
        // Each node is given its kind's initial number of slots before AddNode. AddNode numbers
        // them in order: body 0, exception exit 1, exit 2, entry 3.
        node->successors_.resize(GetInitialSuccessorCount(kind));
        return cfg->AddNode(std::move(node));
    };
    CfgNode* body = make(CfgNodeKind::Expression);
    CfgNode* exceptionExit = make(CfgNodeKind::ExceptionExit);
    CfgNode* exit = make(CfgNodeKind::Exit);
    CfgNode* entry = make(CfgNodeKind::Entry);
    cfg->SetSuccessor(entry, 0, body);
    cfg->SetSuccessor(body, 0, exit);
    // Nothing is removed, even though nothing reaches the exception exit, and the entry and exits
    // still take ids 0 to 2.
    EXPECT_EQ(manager->Compact(cfg.get()), 0u);
    EXPECT_EQ(Ids({entry, exit, exceptionExit, body}), (std::vector<std::uint64_t>{0, 1, 2, 3}));
    cfg->Validate();
}

TEST(CfgManagerTest, FinishCfgCompactsBeforeBindingTemporaries) {
    IrBuilder g;
    Symbol* t = g.Variable("t", SymbolKind::Temporary);
    Expression* seven = g.Constant(7);
    Expression* definition = g.Use(t);
    Expression* read = g.Use(t);
    CfgNode* assign = g.Manager().AddExpression(&g.Graph(), g.Assign(definition, seven));
    CfgNode* branch =
        g.Manager().AddBranch(&g.Graph(), g.Binary(Operator::LessThan, read, g.Constant(1)));
    // Another read in a node nothing reaches: counted, it would make t unbindable.
    g.Manager().AddExpression(&g.Graph(), g.Use(t));
    g.Link(g.Entry(), {assign}).Link(assign, {branch}).Link(branch, {g.Exit(), g.Exit()});

    // Before finishing there are six nodes; the unreached read is dropped, which leaves five.
    EXPECT_EQ(g.Manager().FinishCfg(&g.Graph()), &g.Graph());
    EXPECT_EQ(g.Graph().GetNodeCount(), 5u);
    // Both occurrences of t are bound to the constant seven. Only the read is marked as not
    // defining t.
    EXPECT_EQ(definition->GetTemporaryValue(), seven);
    EXPECT_FALSE(definition->IsNotDefiningOccurrence());
    EXPECT_EQ(read->GetTemporaryValue(), seven);
    EXPECT_TRUE(read->IsNotDefiningOccurrence());
}

TEST(CfgManagerTest, CloneCopiesEveryNodeEdgeAndTriple) {
    IrBuilder g("cloned");
    Cfg& cfg = g.Graph();
    CfgManager& m = g.Manager();
    cfg.SetType(g.Types().MakeFunction(TypeKind::Function, g.Int(), {}));
    cfg.SetText("source text");
    cfg.AddFormal(g.Use("p", SymbolKind::Parameter));
    cfg.SetReturnVariable(g.Use("r", SymbolKind::Return));
    cfg.SetCurrentLocation(cfg.GetLocationManager()->MakeLocation("c.cpp", 5, 1));
    // In-try is set only around the declaration, so it can carry a flag that differs from the
    // other nodes.
    cfg.SetInTry(true);
    CfgNode* declaration = m.AddDeclaration(&cfg, g.Variable("x"));
    cfg.SetInTry(false);
    CfgNode* call = m.AddCall(&cfg, g.Function("callee"));
    call->EditDetails().arguments = {{kArgumentThis, g.Use("x")},
                                     {kArgumentOrdinary, g.Constant(3)}};
    call->EditDetails().callKind = 1;
    call->EditDetails().preconditions.push_back(Condition{"pre", {g.Constant(1)}, g.Constant(2)});
    CfgNode* sw = m.AddSwitch(&cfg, g.Use("x"));
    CfgNode* thrown = m.AddThrow(&cfg, g.Use("x"), g.Types().MakeCSU(TypeKind::Class, "E"));
    CfgNode* nop = m.AddNop(&cfg);
    nop->EditDetails().text = "removed";
    CfgNode* catchBegin = m.AddCatchBegin(&cfg, g.Int());
    CfgNode* catchEnd = m.AddCatchEnd(&cfg);
    g.Link(g.Entry(), {declaration}).Link(declaration, {call});
    g.Link(call->GetReturnNode(), {sw}).Link(call->GetUnwindNode(), {catchBegin});
    cfg.AddSwitchCase(sw, g.Exit(), nullptr);
    cfg.AddSwitchCase(sw, thrown, g.Constant(4));
    cfg.AddSwitchCase(sw, g.Exit(), g.Constant(5));
    g.Link(thrown, {g.ExceptionExit()}).Link(catchBegin, {catchEnd}).Link(catchEnd, {g.Exit()});
    // Topological ids are assigned first, so they are set when they are compared below.
    cfg.EnsureTopoIds();

    auto clone = RefPtr<Cfg>::Adopt(m.CloneCfg(&cfg));
    ASSERT_EQ(clone->GetNodeCount(), cfg.GetNodeCount());
    clone->Validate();
    EXPECT_EQ(clone->GetSymbol(), cfg.GetSymbol());
    EXPECT_EQ(clone->GetText(), "source text");
    EXPECT_EQ(clone->GetFormals(), cfg.GetFormals());
    EXPECT_EQ(clone->GetReturnVariable(), cfg.GetReturnVariable());
    EXPECT_EQ(clone->GetCurrentLocation(), cfg.GetCurrentLocation());
    // Nodes are matched by id, so the clone must keep every id.
    for (std::size_t id = 0; id < cfg.GetNodeCount(); ++id) {
        const CfgNode* from = cfg.GetNode(id);
        const CfgNode* to = clone->GetNode(id);
        SCOPED_TRACE(ToString(from->GetKind()));
        EXPECT_NE(from, to);
        EXPECT_EQ(to->GetCfg(), clone.get());
        EXPECT_EQ(to->GetKind(), from->GetKind());
        EXPECT_EQ(to->GetFlags(), from->GetFlags());
        EXPECT_EQ(to->GetTopoId(), from->GetTopoId());
        EXPECT_EQ(to->GetText(), from->GetText());
        EXPECT_EQ(to->GetLocation(), from->GetLocation());
        EXPECT_EQ(to->GetExpressions(), from->GetExpressions());
        EXPECT_EQ(to->GetOperands(), from->GetOperands());
        EXPECT_EQ(to->GetThrownType(), from->GetThrownType());
        EXPECT_EQ(to->GetCallKind(), from->GetCallKind());
        EXPECT_EQ(to->GetCallNumber(), from->GetCallNumber());
        // Arguments and preconditions are compared by count only.
        EXPECT_EQ(to->GetArguments().size(), from->GetArguments().size());
        EXPECT_EQ(to->GetPreconditions().size(), from->GetPreconditions().size());
        ASSERT_EQ(to->GetSuccessorCount(), from->GetSuccessorCount());
        for (std::size_t slot = 0; slot < from->GetSuccessorCount(); ++slot) {
            ASSERT_NE(to->GetSuccessor(slot), nullptr);
            EXPECT_EQ(to->GetSuccessor(slot)->GetId(), from->GetSuccessor(slot)->GetId());
            EXPECT_EQ(to->GetSuccessor(slot)->GetCfg(), clone.get());
        }
        // Each node that names a call node must name the clone's node with the same id.
        if (from->GetCallNode() != nullptr) {
            EXPECT_EQ(to->GetCallNode(), clone->GetNode(from->GetCallNode()->GetId()));
        }
    }
    std::ostringstream original, copied;
    cfg.WriteText(original);
    clone->WriteText(copied);
    EXPECT_EQ(copied.str(), original.str());

    // The copy is independent.
    clone->SetSuccessor(clone->GetEntry(), 0, clone->GetExit());
    // The original's entry still leads to the declaration.
    EXPECT_EQ(g.Entry()->GetSuccessor(0), declaration);
}

TEST(CfgManagerTest, CloneRefusesAKindWithoutAFactory) {
    GraphBuilder g;
    // An EndScope node has no clone factory, so cloning any graph that holds one fails.
    g.Graph().AddNode(g.Graph().MakeNode(CfgNodeKind::EndScope));
    EXPECT_EQ(InternalError([&] { g.Manager().CloneCfg(&g.Graph()); }),
              "!\"Cannot clone unknown cfgnode kind\"");
}

TEST(CfgSequencerTest, CallsTheFunctionsInTurn) {
    auto manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    // A new sequencer's graph is a function returning void with no parameters, and its entry leads
    // straight to the exit.
    auto sequencer = RefPtr<CfgSequencer>::Adopt(CreateCfgSequencer(manager.get(), "all"));
    Cfg* cfg = sequencer->GetCfg();
    EXPECT_EQ(cfg->GetEntry()->GetSuccessor(0), cfg->GetExit());
    Type* type = cfg->GetSymbol()->GetType();
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsFunction());
    EXPECT_TRUE(type->GetReturnType()->IsVoid());
    EXPECT_EQ(type->GetParameterTypes().size(), 0u);

    SymbolManager& symbols = *manager->GetTypeManager()->GetSymbolManager();
    const char* names[] = {"f", "g", "h"};
    for (const char* name : names) {
        // Each function added appends a call triple just before the exit.
        sequencer->AddFunction(symbols.MakeFunction(name, nullptr, nullptr));
    }
    cfg->Validate();
    CfgNode* node = cfg->GetEntry()->GetSuccessor(0);
    // The calls follow in the order added, numbered from 1, with call kind 0. Every unwind node
    // leads to the exception exit.
    for (std::uint64_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(node->IsCall());
        EXPECT_EQ(node->GetTarget()->GetName(), names[i]);
        EXPECT_EQ(node->GetCallNumber(), i + 1);
        EXPECT_EQ(node->GetCallKind(), 0u);
        EXPECT_EQ(node->GetUnwindNode()->GetSuccessor(0), cfg->GetExceptionExit());
        // The walk moves on through the return node's only slot.
        node = node->GetReturnNode()->GetSuccessor(0);
    }
    EXPECT_EQ(node, cfg->GetExit());
    // Only the last return node leads to the exit.
    EXPECT_EQ(cfg->GetExit()->GetPredecessorCount(), 1u);

    Symbol* variable = manager->GetExpressionManager()->GetLocalSymbolManager()->MakeVariable(
        "v", SymbolKind::Local, nullptr, nullptr);
    // A variable and a null symbol both fail the same function check.
    EXPECT_EQ(InternalError([&] { sequencer->AddFunction(variable); }),
              "function && function->IsFunction()");
    EXPECT_EQ(InternalError([&] { sequencer->AddFunction(nullptr); }),
              "function && function->IsFunction()");
}

}  // namespace
}  // namespace Qor::IR
