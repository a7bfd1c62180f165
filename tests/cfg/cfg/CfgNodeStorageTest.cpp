// Node storage: nodes live in their graph's blocks; storage given back (by
// compaction, a dropped handle or an undone call) is reused blank.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using Testing::InternalError;
using Testing::IrBuilder;

void ExpectBlank(const CfgNode* node, CfgNodeKind kind, const Cfg& cfg) {
    EXPECT_EQ(node->GetKind(), kind);
    EXPECT_EQ(node->GetCfg(), &cfg);
    EXPECT_EQ(node->GetCallNode(), nullptr);
    EXPECT_EQ(node->GetExpressionCount(), 0u);
    EXPECT_TRUE(node->GetOperands().empty());
    EXPECT_TRUE(node->GetText().empty());
    EXPECT_EQ(node->GetCallNumber(), 0u);
    EXPECT_EQ(node->GetTopoId(), 0u);
}

TEST(CfgNodeStorageTest, NodesRemovedByCompactionAreReusedBlank) {
    IrBuilder g;
    Cfg& cfg = g.Graph();
    g.Link(g.Entry(), {g.Exit()});
    // Unreachable nodes carrying every kind of per-node data.
    std::set<const CfgNode*> removed;
    for (int i = 0; i < 20; ++i) {
        CfgNode* call = g.Call("callee");
        call->EditDetails().text = "a text long enough to need a heap block of its own";
        call->topoId_ = 7;
        removed.insert({call, call->GetReturnNode(), call->GetUnwindNode()});
        CfgNode* expression = g.Manager().AddExpression(&cfg, g.Constant(i));
        expression->flags_ |= kNodeNopped;
        removed.insert(expression);
    }
    EXPECT_EQ(g.Manager().Compact(&cfg), removed.size());
    ASSERT_EQ(cfg.GetNodeCount(), 3u);

    for (std::size_t i = 0; i < removed.size(); ++i) {
        CfgNode* node = cfg.AddNode(cfg.MakeNode(CfgNodeKind::Branch));
        EXPECT_EQ(removed.count(node), 1u) << "node " << i << " took new storage";
        ExpectBlank(node, CfgNodeKind::Branch, cfg);
        EXPECT_FALSE(node->IsNopped());
        EXPECT_EQ(node->GetSuccessorCount(), 0u);
        EXPECT_EQ(node->GetId(), 3 + i);
    }
    EXPECT_EQ(removed.count(cfg.AddNode(cfg.MakeNode(CfgNodeKind::Nop))), 0u);
    cfg.Validate();
}

TEST(CfgNodeStorageTest, ANodeNeverAddedGivesItsStorageBack) {
    IrBuilder g;
    Cfg& cfg = g.Graph();
    const CfgNode* dropped = nullptr;
    {
        CfgNodeHandle node = cfg.MakeNode(CfgNodeKind::Expression);
        node->expressions_.push_back(g.Constant(1));
        dropped = node.get();
    }
    CfgNode* next = g.Node();
    EXPECT_EQ(next, dropped);
    EXPECT_EQ(next->GetExpressionCount(), 0u);
    // A refused node goes back as well.
    const CfgNode* refused = nullptr;
    EXPECT_EQ(InternalError([&] {
                  CfgNodeHandle entry = cfg.MakeNode(CfgNodeKind::Entry);
                  refused = entry.get();
                  cfg.AddNode(std::move(entry));
              }),
              "!\"Cfg cannot have multiple CfgEntry nodes\"");
    EXPECT_EQ(g.Node(), refused);
    cfg.Validate();
}

TEST(CfgNodeStorageTest, ANodeMadeForAnotherGraphIsRefused) {
    IrBuilder g;
    IrBuilder other;
    EXPECT_EQ(InternalError([&] { g.Graph().AddNode(other.Graph().MakeNode(CfgNodeKind::Nop)); }),
              "node.get_deleter().cfg == this");
    EXPECT_EQ(g.Graph().GetNodeCount(), 3u);
    EXPECT_EQ(other.Graph().GetNodeCount(), 3u);
}

// Far more nodes than one block holds: every node stays where it was made
// while the graph grows, and ids follow creation order.
TEST(CfgNodeStorageTest, NodesNeverMoveAsTheGraphGrows) {
    IrBuilder g;
    std::vector<CfgNode*> made;
    for (int i = 0; i < 5000; ++i) {
        made.push_back(g.Node(1 + i % 3));
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(g.Graph().GetNode(3 + i), made[i]);
        ASSERT_EQ(made[i]->GetSuccessorCount(), 1 + i % 3);
    }
    g.Graph().Validate();
}

TEST(CfgNodeStorageTest, NodesExpectedTogetherSitTogether) {
    // A graph being read says how many nodes come: after what the current
    // block holds, they take one block of their own, however many.
    for (std::size_t expected : {2u, 5u, 3000u}) {
        IrBuilder g;
        Cfg& cfg = g.Graph();
        const std::size_t before = cfg.GetNodeCount();
        cfg.ExpectNodes(expected);
        std::vector<const CfgNode*> made;
        for (std::size_t i = 0; i < expected; ++i) {
            made.push_back(cfg.AddNode(cfg.MakeNode(CfgNodeKind::Nop)));
        }
        std::size_t jumps = 0;
        for (std::size_t i = 1; i < made.size(); ++i) {
            jumps += made[i] != made[i - 1] + 1 ? 1 : 0;
        }
        // At most one step from the block in use to the block made for the rest.
        EXPECT_LE(jumps, 1u) << expected << " nodes after " << before;
        cfg.Validate();
    }
}

}  // namespace
}  // namespace Qor::IR
