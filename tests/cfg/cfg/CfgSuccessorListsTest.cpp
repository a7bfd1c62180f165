// The successor arrays the graph shares between its analyses: those compaction
// hands over must be what collecting them from the renumbered nodes gives, and
// any edit must drop them.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgSuccessorLists.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using Testing::GraphBuilder;

void ExpectSame(const SuccessorLists& shared, const SuccessorLists& collected) {
    EXPECT_EQ(shared.start, collected.start);
    EXPECT_EQ(shared.targets, collected.targets);
}

TEST(CfgSuccessorListsTest, CompactionHandsOverTheRenumberedEdges) {
    std::mt19937 random(21);
    for (int round = 0; round < 40; ++round) {
        GraphBuilder g;
        Cfg& cfg = g.Graph();
        std::vector<CfgNode*> nodes{g.Entry()};
        for (int i = 0; i < 30; ++i) {
            nodes.push_back(random() % 5 == 0 ? g.Call("f") : g.Node(1 + random() % 4));
        }
        nodes.push_back(g.Exit());
        for (CfgNode* node : nodes) {
            if (node->IsCall()) {
                node = node->GetReturnNode();  // the call's own slots are its triple
            }
            for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
                if (random() % 7 != 0) {
                    cfg.SetSuccessor(node, slot, nodes[random() % nodes.size()]);
                }
            }
        }
        g.Manager().Compact(&cfg);
        const auto shared = cfg.GetSuccessorLists();
        ExpectSame(*shared, CollectSuccessors(cfg));
        cfg.ComputeLoops(true);
        cfg.ComputeTopoIds();
        EXPECT_EQ(cfg.GetSuccessorLists(), shared);  // analyses do not drop them

        CfgNode* from = cfg.GetEntry();
        cfg.SetSuccessor(from, 0, cfg.GetExit());
        const auto after = cfg.GetSuccessorLists();
        EXPECT_NE(after, shared);
        ExpectSame(*after, CollectSuccessors(cfg));
    }
}

}  // namespace
}  // namespace Qor::IR
