#include <gtest/gtest.h>

#include <random>

#include "cfg/cfg/Cfg.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using Testing::GraphBuilder;
using Testing::InternalError;

// entry → branch(A, B); A → X; B → X; X has one empty slot.
struct Diamond {
    GraphBuilder g;
    CfgNode* top = g.Node(2);
    CfgNode* a = g.Node();
    CfgNode* b = g.Node();
    CfgNode* x = g.Node();
    Diamond() { g.Link(g.Entry(), {top}).Link(top, {a, b}).Link(a, {x}).Link(b, {x}); }
    std::vector<std::uint64_t> Numbers() const {
        return {g.Entry()->GetTopoId(), top->GetTopoId(), a->GetTopoId(), b->GetTopoId(),
                x->GetTopoId()};
    }
};

TEST(CfgOrderTest, DiamondNumbersInBothOrders) {
    Diamond d;
    d.g.Graph().ComputeTopoIds();
    EXPECT_EQ(d.Numbers(), (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    d.g.Graph().RecomputeTopoIds();
    EXPECT_EQ(d.Numbers(), (std::vector<std::uint64_t>{1, 2, 4, 3, 5}));
    // The exits are not reached and keep their numbers.
    EXPECT_EQ(d.g.Exit()->GetTopoId(), 0u);
    EXPECT_EQ(d.g.ExceptionExit()->GetTopoId(), 0u);
}

// An edge back to a node the walk has open when it meets the edge changes no
// number. The default order walks B (slot 1) first, so there X → B closes a
// cycle; the reversed order walks A first, so X → A does.
TEST(CfgOrderTest, ABackEdgeToAnOpenNodeChangesNoNumber) {
    for (bool reversed : {false, true}) {
        Diamond plain, looped;
        looped.g.Link(looped.x, {reversed ? looped.a : looped.b});
        for (Diamond* d : {&plain, &looped}) {
            if (reversed) {
                d->g.Graph().RecomputeTopoIds();
            } else {
                d->g.Graph().ComputeTopoIds();
            }
        }
        EXPECT_EQ(looped.Numbers(), plain.Numbers()) << reversed;
        EXPECT_LE(looped.x->GetSuccessor(0)->GetTopoId(), looped.x->GetTopoId());
    }
}

TEST(CfgOrderTest, EnsureNumbersOnlyOnce) {
    Diamond d;
    Cfg& cfg = d.g.Graph();
    cfg.EnsureTopoIds();
    auto before = d.Numbers();
    // A changed order does not renumber a numbered graph.
    cfg.SetSuccessor(d.top, 0, d.b);
    cfg.SetSuccessor(d.top, 1, d.a);
    cfg.EnsureTopoIds();
    EXPECT_EQ(d.Numbers(), before);
    EXPECT_EQ(InternalError([&] { cfg.ComputeTopoIds(); }), "GetEntry()->topoId == 0");
    cfg.RecomputeTopoIds();  // slot 0 (now B) is walked first and finishes last
    EXPECT_EQ(d.Numbers(), (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
}

// On random graphs: numbers are a permutation of 1..reached, and an edge goes to
// a smaller or equal number only when its target reaches its source (it closes
// a cycle). Without cycles every edge goes forwards.
TEST(CfgOrderTest, OnlyEdgesClosingACycleGoBackwards) {
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        GraphBuilder g;
        std::vector<CfgNode*> nodes{g.Entry()};
        for (int i = 0; i < 25; ++i) {
            nodes.push_back(g.Node(1 + random() % 3));
        }
        const bool acyclic = round % 3 == 0;  // edges only towards later nodes
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            CfgNode* node = nodes[i];
            for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
                std::size_t first = acyclic ? i + 1 : 1;
                if (random() % 6 != 0 && first < nodes.size()) {
                    std::size_t target = first + random() % (nodes.size() - first);
                    g.Graph().SetSuccessor(node, slot, nodes[target]);
                }
            }
        }
        Cfg& cfg = g.Graph();
        (round % 2 == 0) ? cfg.ComputeTopoIds() : cfg.RecomputeTopoIds();

        const std::size_t n = cfg.GetNodeCount();
        std::vector<std::vector<bool>> reaches(n, std::vector<bool>(n, false));
        for (CfgNode* from : cfg.GetNodes()) {
            std::vector<CfgNode*> stack{from};
            while (!stack.empty()) {
                CfgNode* node = stack.back();
                stack.pop_back();
                for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
                    CfgNode* next = node->GetSuccessor(slot);
                    if (next != nullptr && !reaches[from->GetId()][next->GetId()]) {
                        reaches[from->GetId()][next->GetId()] = true;
                        stack.push_back(next);
                    }
                }
            }
        }
        std::vector<bool> used(n + 1, false);
        std::size_t reached = 0;
        for (CfgNode* node : cfg.GetNodes()) {
            bool isReached = node == cfg.GetEntry() || reaches[0][node->GetId()];
            ASSERT_EQ(node->GetTopoId() != 0, isReached);
            if (isReached) {
                ++reached;
                ASSERT_FALSE(used[node->GetTopoId()]);
                used[node->GetTopoId()] = true;
                for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
                    CfgNode* next = node->GetSuccessor(slot);
                    if (next != nullptr && next->GetTopoId() <= node->GetTopoId()) {
                        EXPECT_FALSE(acyclic);
                        EXPECT_TRUE(reaches[next->GetId()][node->GetId()]);
                    }
                }
            }
        }
        for (std::size_t i = 1; i <= reached; ++i) {
            EXPECT_TRUE(used[i]);
        }
    }
}

}  // namespace
}  // namespace Qor::IR
