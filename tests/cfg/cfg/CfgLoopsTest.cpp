/*
 * Checks the loop analysis. ComputeLoops reports whether any loop exists, and when passed true it
 * also prepares loop successors. GetLoopInfo gives each node's level, head flag and parent head,
 * with the entry standing as parent outside every loop, and it answers without an explicit
 * ComputeLoops. GetLoopBody needs a loop head and GetLoopSuccessors needs the loop successors to
 * have been prepared. Answers follow later edits, and IsIrreducible flags a cycle entered at two
 * nodes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cfg/cfg/Cfg.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using ::testing::ElementsAre;
using Testing::GraphBuilder;
using Testing::InternalError;
using ::testing::UnorderedElementsAre;

void ExpectLoop(Cfg& cfg, const CfgNode* node, std::uint16_t level, bool head,
                const CfgNode* parent) {
    // The node's id is printed with each failed field.
    LoopInfo info = cfg.GetLoopInfo(node->GetId());
    EXPECT_EQ(info.level, level) << "node " << node->GetId();
    EXPECT_EQ(info.isLoopHead, head) << "node " << node->GetId();
    EXPECT_EQ(info.loopParent, parent) << "node " << node->GetId();
}

TEST(CfgLoopsTest, WithoutCyclesThereAreNoLoops) {
    GraphBuilder g;
    CfgNode* branch = g.Node(2);
    CfgNode* a = g.Node();
    CfgNode* call = g.Call("f");
    g.Link(g.Entry(), {branch}).Link(branch, {a, call}).Link(a, {g.Exit()});
    g.Link(call->GetReturnNode(), {g.Exit()}).Link(call->GetUnwindNode(), {g.ExceptionExit()});
    Cfg& cfg = g.Graph();
    EXPECT_FALSE(cfg.ComputeLoops(false));
    EXPECT_FALSE(cfg.IsIrreducible());
    for (CfgNode* node : cfg.GetNodes()) {
        // Every node, the call triple and both exits included, is at level 0, heads nothing and
        // has the entry as parent.
        ExpectLoop(cfg, node, 0, false, g.Entry());
    }
}

TEST(CfgLoopsTest, ASelfLoopMakesAHeadAtLevelZero) {
    GraphBuilder g;
    CfgNode* n = g.Node(2);
    g.Link(g.Entry(), {n}).Link(n, {n, g.Exit()});
    Cfg& cfg = g.Graph();
    EXPECT_TRUE(cfg.ComputeLoops(true));
    // A head's level counts the loops around it, not its own. The self-loop at the top therefore
    // heads a loop at level 0.
    ExpectLoop(cfg, n, 0, true, g.Entry());
    ExpectLoop(cfg, g.Exit(), 0, false, g.Entry());
    EXPECT_THAT(cfg.GetLoopBody(n->GetId()), UnorderedElementsAre(n));
    EXPECT_THAT(cfg.GetLoopSuccessors(n), ElementsAre(g.Exit()));
}

// entry → A → B → C; C → (B, D); D → (A, exit): B..C inside A..D.
struct Nested {
    // a, b, c and d get ids 3 to 6. The outer loop runs from a to d and the inner one from b to c.
    GraphBuilder g;
    CfgNode* a = g.Node();
    CfgNode* b = g.Node();
    CfgNode* c = g.Node(2);
    CfgNode* d = g.Node(2);
    Nested() {
        g.Link(g.Entry(), {a}).Link(a, {b}).Link(b, {c}).Link(c, {b, d}).Link(d, {a, g.Exit()});
    }
};

TEST(CfgLoopsTest, NestedLoopsHaveLevelsAndParents) {
    Nested n;
    Cfg& cfg = n.g.Graph();
    ExpectLoop(cfg, n.g.Entry(), 0, false, n.g.Entry());
    ExpectLoop(cfg, n.a, 0, true, n.g.Entry());
    // Members of a loop sit one level below their head: b at 1 under a, c at 2 under b, and d back
    // at 1 under a.
    ExpectLoop(cfg, n.b, 1, true, n.a);
    ExpectLoop(cfg, n.d, 1, false, n.a);
    ExpectLoop(cfg, n.c, 2, false, n.b);
    ExpectLoop(cfg, n.g.Exit(), 0, false, n.g.Entry());
    EXPECT_FALSE(cfg.IsIrreducible());

    // The analysis above ran without loop successors.
    EXPECT_EQ(InternalError([&] { cfg.GetLoopSuccessors(n.a); }), "loopSuccs != NULL");
    EXPECT_TRUE(cfg.ComputeLoops(true));
    EXPECT_THAT(cfg.GetLoopBody(n.a->GetId()), UnorderedElementsAre(n.a, n.b, n.c, n.d));
    EXPECT_THAT(cfg.GetLoopBody(n.b->GetId()), UnorderedElementsAre(n.b, n.c));
    EXPECT_THAT(cfg.GetLoopSuccessors(n.a), ElementsAre(n.g.Exit()));
    EXPECT_THAT(cfg.GetLoopSuccessors(n.b), ElementsAre(n.d));
    // c heads no loop. Asking for its loop successors gives an empty list, but asking for its body
    // is an error.
    EXPECT_TRUE(cfg.GetLoopSuccessors(n.c).empty());
    EXPECT_EQ(InternalError([&] { cfg.GetLoopBody(n.c->GetId()); }), "(*isLoopHead)[id]");
}

TEST(CfgLoopsTest, ResultsFollowChangesToTheGraph) {
    Nested n;
    Cfg& cfg = n.g.Graph();
    EXPECT_TRUE(cfg.GetLoopInfo(n.b->GetId()).isLoopHead);
    cfg.SetSuccessor(n.c, 0, n.g.Exit());  // the inner loop is gone
    // With the back edge gone, b and c both fall to a's level 1 with a as their parent. No
    // explicit recomputation is needed.
    ExpectLoop(cfg, n.b, 1, false, n.a);
    ExpectLoop(cfg, n.c, 1, false, n.a);
    CfgNode* added = n.g.Node();
    // A node added after the analysis, with no edges, is treated as lying outside every loop.
    EXPECT_EQ(cfg.GetLoopInfo(added->GetId()).loopParent, n.g.Entry());
}

TEST(CfgLoopsTest, ACycleEnteredAtTwoNodesIsIrreducible) {
    GraphBuilder g;
    CfgNode* split = g.Node(2);
    CfgNode* a = g.Node();
    CfgNode* b = g.Node(2);
    // split reaches both a and b directly, so the a ↔ b cycle has two entry points.
    g.Link(g.Entry(), {split}).Link(split, {a, b}).Link(a, {b}).Link(b, {a, g.Exit()});
    EXPECT_TRUE(g.Graph().IsIrreducible());

    // The nested graph stands as a reducible contrast.
    Nested reducible;
    EXPECT_FALSE(reducible.g.Graph().IsIrreducible());
}

}  // namespace
}  // namespace Qor::IR
