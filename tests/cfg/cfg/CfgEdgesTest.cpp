/*
 * Checks that each node's predecessor list stays exact, one entry per successor slot that points
 * at the node, through every edit: SetSuccessor, InsertOnEdge, Bypass, RemoveNode and ReplaceNode.
 * A long seeded random run calls Validate after every step, and Validate compares the kept lists
 * with lists rebuilt from scratch. Edits whose preconditions fail must raise an internal error and
 * leave a graph that still validates. Corruptions made by writing node fields directly must be
 * reported by Validate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "cfg/cfg/Cfg.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using ::testing::ElementsAre;
using Testing::GraphBuilder;
using Testing::InternalError;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// entry → a → b(branch: c, c) → exit; c → exit
struct Small {
    // With entry, exit and exception exit at ids 0 to 2, a, b and c get ids 3, 4 and 5. Both of
    // b's slots point at c.
    GraphBuilder g;
    CfgNode* a = g.Node();
    CfgNode* b = g.Node(2);
    CfgNode* c = g.Node();
    Small() { g.Link(g.Entry(), {a}).Link(a, {b}).Link(b, {c, c}).Link(c, {g.Exit()}); }
    Cfg& cfg() { return g.Graph(); }
};

TEST(CfgEdgesTest, PredecessorsAreOneEntryPerEdgeAndFollowEveryEdit) {
    Small s;
    Cfg& cfg = s.cfg();
    // c lists b twice, once for each slot.
    EXPECT_THAT(s.c->GetPredecessors(), ElementsAre(s.b, s.b));  // both slots of the branch

    // SetSuccessor moves one entry.
    cfg.SetSuccessor(s.b, 1, cfg.GetExit());
    EXPECT_THAT(s.c->GetPredecessors(), ElementsAre(s.b));
    // The exit's list is checked without regard to order.
    EXPECT_THAT(cfg.GetExit()->GetPredecessors(), UnorderedElementsAre(s.c, s.b));
    cfg.Validate();

    // InsertOnEdge: a → d → b.
    CfgNode* d = s.g.Node();
    cfg.InsertOnEdge(s.a, 0, d);
    EXPECT_EQ(s.a->GetSuccessor(0), d);
    EXPECT_EQ(d->GetSuccessor(0), s.b);
    // b's entry for a is replaced by d, not joined by it.
    EXPECT_THAT(s.b->GetPredecessors(), ElementsAre(d));
    EXPECT_THAT(d->GetPredecessors(), ElementsAre(s.a));
    cfg.Validate();

    // Bypass: a → b directly, d's slot cleared.
    cfg.Bypass(s.a, 0, s.b, d);
    EXPECT_EQ(s.a->GetSuccessor(0), s.b);
    EXPECT_EQ(d->GetSuccessor(0), nullptr);
    // d's only predecessor was a, so its list is empty once the edge from a goes around it.
    EXPECT_THAT(d->GetPredecessors(), IsEmpty());
    EXPECT_THAT(s.b->GetPredecessors(), ElementsAre(s.a));
    cfg.Validate();

    // RemoveNode: a's predecessors go straight to b.
    cfg.RemoveNode(s.a);
    EXPECT_EQ(s.g.Entry()->GetSuccessor(0), s.b);
    // The removed node is left with no edges at all, in either direction.
    EXPECT_EQ(s.a->GetSuccessor(0), nullptr);
    EXPECT_THAT(s.a->GetPredecessors(), IsEmpty());
    EXPECT_THAT(s.b->GetPredecessors(), ElementsAre(s.g.Entry()));
    cfg.Validate();

    // ReplaceNode: every edge into c now goes to e; the lists are exchanged.
    CfgNode* e = s.g.Node();
    cfg.ReplaceNode(s.c, e);
    EXPECT_EQ(s.b->GetSuccessor(0), e);
    EXPECT_THAT(e->GetPredecessors(), ElementsAre(s.b));
    // After the exchange c's list is the empty one that e had.
    EXPECT_THAT(s.c->GetPredecessors(), IsEmpty());
    cfg.Validate();

    // Adding a node extends the lists.
    CfgNode* f = s.g.Node();
    // A node made after the lists were built still gets an empty list of its own.
    EXPECT_THAT(f->GetPredecessors(), IsEmpty());
    cfg.SetSuccessor(f, 0, e);
    EXPECT_THAT(e->GetPredecessors(), UnorderedElementsAre(s.b, f));
    cfg.Validate();
}

TEST(CfgEdgesTest, RemovingANodeWithSeveralEdgesFromOnePredecessorAndASelfLoop) {
    Small s;
    Cfg& cfg = s.cfg();
    // Asking for a node's predecessors builds the lists now, so the edits below must keep them in
    // step rather than have them built afresh.
    cfg.GetPredecessors(0);
    cfg.RemoveNode(s.c);  // the branch's two slots both move to the exit
    EXPECT_EQ(s.b->GetSuccessor(0), cfg.GetExit());
    EXPECT_EQ(s.b->GetSuccessor(1), cfg.GetExit());
    EXPECT_THAT(cfg.GetExit()->GetPredecessors(), ElementsAre(s.b, s.b));
    cfg.Validate();

    CfgNode* loop = s.g.Node();
    // loop's only slot points at itself.
    cfg.SetSuccessor(loop, 0, loop);
    cfg.SetSuccessor(s.b, 1, loop);
    // Its predecessors would be redirected to its own successor, itself. Instead, b's slot 1 is
    // expected to end up cleared.
    cfg.RemoveNode(loop);
    EXPECT_EQ(s.b->GetSuccessor(1), nullptr);
    EXPECT_THAT(loop->GetPredecessors(), IsEmpty());
    cfg.Validate();
}

// Random edits against the lists rebuilt from scratch (Validate compares them).
TEST(CfgEdgesTest, RandomEditsKeepPredecessorListsExact) {
    GraphBuilder g;
    Cfg& cfg = g.Graph();
    // The fixed seed makes every run perform the same edits.
    std::mt19937 random(12345);
    std::vector<CfgNode*> nodes;
    for (int i = 0; i < 30; ++i) {
        // The slot counts cycle through 1, 2 and 3.
        nodes.push_back(g.Node(1 + i % 3));
    }
    auto pick = [&]() { return nodes[random() % nodes.size()]; };
    // About one pick in five is null, so empty slots are exercised too.
    auto pickOrNull = [&]() { return random() % 5 == 0 ? nullptr : pick(); };
    for (CfgNode* node : nodes) {
        for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
            cfg.SetSuccessor(node, slot, pickOrNull());
        }
    }
    // The lists are built once before the edits begin.
    cfg.GetPredecessors(0);
    for (int step = 0; step < 3000; ++step) {
        CfgNode* from = pick();
        std::size_t slot = random() % from->GetSuccessorCount();
        switch (random() % 6) {
            case 0:
                cfg.SetSuccessor(from, slot, pickOrNull());
                break;
            case 1: {
                CfgNode* mid = g.Node();
                nodes.push_back(mid);
                cfg.InsertOnEdge(from, slot, mid);
                break;
            }
            case 2:
                // mid is the slot's current successor, so Bypass's check that the slot points at
                // mid holds.
                cfg.Bypass(from, slot, pick(), from->GetSuccessor(slot));
                break;
            case 3: {
                CfgNode* base = pick();
                // RemoveNode is only tried on one-slot nodes, as its precondition requires.
                if (base->GetSuccessorCount() == 1) {
                    cfg.RemoveNode(base);
                }
                break;
            }
            case 4: {
                // A freshly made replacement has no predecessors, as ReplaceNode requires.
                CfgNode* replacement = g.Node(2);
                nodes.push_back(replacement);
                cfg.ReplaceNode(pick(), replacement);
                break;
            }
            case 5:
                // One time in four this case throws the lists away, so the next Validate and later
                // edits run against lists rebuilt from scratch.
                if (random() % 4 == 0) {
                    cfg.InvalidatePredecessors();
                }
                break;
        }
        cfg.Validate();
    }
}

// Each row holds the text of the check that should fail. The Validate after each row shows the
// failed edit left the lists consistent.
TEST(CfgEdgesTest, BrokenPreconditionsAreInternalErrors) {
    Small s;
    Cfg& cfg = s.cfg();
    CfgNode* spare = s.g.Node();
    CfgNode* branchSpare = s.g.Node(2);
    struct Row {
        const char* error;
        std::function<void()> edit;
    };
    const Row rows[] = {
        {"from != NULL", [&] { cfg.SetSuccessor(nullptr, 0, s.a); }},
        {"index < from->GetSuccessorCount()", [&] { cfg.SetSuccessor(s.a, 1, s.b); }},
        {"index < from->GetSuccessorCount()", [&] { cfg.InsertOnEdge(s.a, 1, spare); }},
        {"from != onEdge", [&] { cfg.InsertOnEdge(s.a, 0, s.a); }},
        {"p != onEdge", [&] { cfg.InsertOnEdge(s.a, 0, s.b); }},
        {"from != NULL", [&] { cfg.Bypass(nullptr, 0, s.c, s.b); }},
        {"to != NULL", [&] { cfg.Bypass(s.a, 0, nullptr, s.b); }},
        {"index < from->GetSuccessorCount()", [&] { cfg.Bypass(s.a, 3, s.c, s.b); }},
        {"from->GetSuccessor(index) == mid", [&] { cfg.Bypass(s.a, 0, s.c, s.c); }},
        {"baseNode->GetSuccessorCount() == 1", [&] { cfg.RemoveNode(s.b); }},
        {"newNode->GetPredecessorCount() == 0", [&] { cfg.ReplaceNode(s.c, s.b); }},
        {"newNode->GetPredecessorCount() == 0", [&] { cfg.ReplaceNode(s.a, s.c); }},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(InternalError(row.edit), row.error);
        cfg.Validate();
    }
    (void)branchSpare;
}

// Each row gets a fresh graph holding node at id 3, with one empty slot, and a call triple to f at
// ids 4 to 6. Both are validated before the corruption.
TEST(CfgEdgesTest, ValidateFindsBrokenInvariants) {
    struct Row {
        const char* error;
        std::function<void(GraphBuilder&, CfgNode* node, CfgNode* call)> corrupt;
    };
    const Row rows[] = {
        // An edge made behind the graph's back is missing from the target's list.
        {"!\"not found\"",
         [](GraphBuilder& g, CfgNode* node, CfgNode*) {
             g.Graph().GetPredecessors(0);
             // The lists are built first, then the slot is written directly, so the exit's list
             // lacks node.
             node->successors_[0] = g.Exit();
         }},
        // A list entry without an edge.
        {"*loc == node",
         [](GraphBuilder& g, CfgNode* node, CfgNode*) {
             g.Graph().SetSuccessor(node, 0, g.Exit());
             g.Graph().GetPredecessors(0);
             // The edge is made properly and then cleared directly, which leaves an entry in the
             // exit's list with no edge behind it.
             node->successors_[0] = nullptr;
         }},
        {"node->GetId() == i", [](GraphBuilder&, CfgNode* node, CfgNode*) { node->id_ = 99; }},
        {"node->GetReturnNode()->GetId() == 1 + node->GetId()",
         [](GraphBuilder&, CfgNode*, CfgNode* call) { call->successors_[0] = nullptr; }},
        {"node->GetUnwindNode()->GetId() == 2 + node->GetId()",
         [](GraphBuilder&, CfgNode* node, CfgNode* call) { call->successors_[1] = node; }},
        {"!\"Cfg cannot have multiple CfgExit nodes\"",
         [](GraphBuilder&, CfgNode* node, CfgNode*) { node->kind_ = CfgNodeKind::Exit; }},
        {"variable",
         [](GraphBuilder&, CfgNode* node, CfgNode*) { node->kind_ = CfgNodeKind::Declaration; }},
    };
    for (const Row& row : rows) {
        GraphBuilder g;
        CfgNode* node = g.Node();
        CfgNode* call = g.Call("f");
        g.Graph().Validate();
        row.corrupt(g, node, call);
        EXPECT_EQ(InternalError([&] { g.Graph().Validate(); }), row.error);
        if (node->id_ == 99) {
            node->id_ = 3;  // let the graph destroy cleanly
        }
    }
}

}  // namespace
}  // namespace Qor::IR
