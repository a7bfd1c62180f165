// Graphs far deeper than any call stack could follow by recursion: every walk
// over them must be iterative.

#include <gtest/gtest.h>

#include <sstream>

#include "cfg/cfg/Cfg.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using Testing::IrBuilder;

TEST(CfgScaleTest, LongChainIsNumberedCompactedAndDumped) {
    constexpr std::size_t kLength = 300000;
    IrBuilder g;
    Cfg& cfg = g.Graph();
    CfgNode* previous = g.Entry();
    for (std::size_t i = 0; i < kLength; ++i) {
        CfgNode* node = g.Node();
        cfg.SetSuccessor(previous, 0, node);
        previous = node;
    }
    cfg.SetSuccessor(previous, 0, g.Exit());
    g.Node();  // unreachable

    EXPECT_EQ(g.Manager().Compact(&cfg), 1u);
    cfg.ComputeTopoIds();
    EXPECT_EQ(g.Exit()->GetTopoId(), kLength + 2);
    EXPECT_FALSE(cfg.ComputeLoops(true));
    EXPECT_EQ(cfg.GetPredecessors(g.Exit()->GetId()).size(), 1u);
    std::ostringstream text;
    cfg.WriteText(text);
    EXPECT_GT(text.str().size(), kLength * 20);
}

// Loops nested kDepth deep: H1 → H2 → ... → Hd → Ld; Li → (Hi, L(i-1)); L1 → (H1, exit).
TEST(CfgScaleTest, DeeplyNestedLoopsGetTheirLevels) {
    constexpr std::size_t kDepth = 60000;
    IrBuilder g;
    Cfg& cfg = g.Graph();
    std::vector<CfgNode*> heads, latches;
    for (std::size_t i = 0; i < kDepth; ++i) {
        heads.push_back(g.Node());
    }
    for (std::size_t i = 0; i < kDepth; ++i) {
        latches.push_back(g.Node(2));
    }
    cfg.SetSuccessor(g.Entry(), 0, heads[0]);
    for (std::size_t i = 0; i < kDepth; ++i) {
        cfg.SetSuccessor(heads[i], 0, i + 1 < kDepth ? heads[i + 1] : latches[i]);
        cfg.SetSuccessor(latches[i], 0, heads[i]);
        cfg.SetSuccessor(latches[i], 1, i > 0 ? latches[i - 1] : g.Exit());
    }
    EXPECT_TRUE(cfg.ComputeLoops(false));
    EXPECT_FALSE(cfg.IsIrreducible());
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, kDepth / 2, kDepth - 1}) {
        LoopInfo head = cfg.GetLoopInfo(heads[i]->GetId());
        EXPECT_TRUE(head.isLoopHead);
        EXPECT_EQ(head.level, i);
        EXPECT_EQ(head.loopParent, i == 0 ? g.Entry() : heads[i - 1]);
        LoopInfo latch = cfg.GetLoopInfo(latches[i]->GetId());
        EXPECT_EQ(latch.level, i + 1);
        EXPECT_EQ(latch.loopParent, heads[i]);
    }
    cfg.ComputeTopoIds();
    EXPECT_EQ(g.Exit()->GetTopoId(), 2 * kDepth + 2);
    EXPECT_EQ(g.Manager().Compact(&cfg), 0u);
    cfg.Validate();
}

// The text dump indents each level by two blanks, so its size grows with the
// square of the depth: a few thousand levels show the walk keeps its order.
TEST(CfgScaleTest, DeepExpressionIsDumpedInOrder) {
    constexpr int kDepth = 3000;
    IrBuilder g;
    Expression* e = g.Use("x");
    for (int i = 0; i < kDepth; ++i) {
        e = g.Binary(Operator::Plus, e, g.Constant(1));
    }
    CfgNode* node = g.Manager().AddExpression(&g.Graph(), e);
    g.Link(g.Entry(), {node}).Link(node, {g.Exit()});
    std::ostringstream text;
    g.Graph().WriteText(text);
    EXPECT_NE(text.str().find(std::string(2 * kDepth + 6, ' ') + "Operator::Symbol \"x\""),
              std::string::npos);
}

}  // namespace
}  // namespace Qor::IR
