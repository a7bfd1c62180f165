// Time per node of the graph analyses on graphs of 1k to 1M nodes. Each
// analysis should cost about the same per node at every size.
//
// Shapes: a chain; chained loop nests eight deep; one loop nest as deep as the
// graph; chained switches of a thousand arms each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "cfg/cfg/testing/GraphBuilder.h"

namespace {

using Qor::IR::Cfg;
using Qor::IR::CfgNode;
using Qor::IR::Testing::GraphBuilder;

enum Shape { kChain, kNestedLoops, kDeepLoops, kWideSwitches };

// Each of the count new nodes takes its predecessor's slot 0, so count = 3 gives entry → n1 → n2 →
// n3 → exit.
void BuildChain(GraphBuilder& g, std::size_t count) {
    Cfg& cfg = g.Graph();
    CfgNode* previous = g.Entry();
    for (std::size_t i = 0; i < count; ++i) {
        CfgNode* node = g.Node();
        cfg.SetSuccessor(previous, 0, node);
        previous = node;
    }
    cfg.SetSuccessor(previous, 0, g.Exit());
}

// Heads H1..Hd then latches Ld..L1: Hi → H(i+1) (Hd → Ld), Li → (Hi, L(i-1)), L1 → next nest.
CfgNode* BuildNest(GraphBuilder& g, CfgNode* from, std::size_t depth) {
    Cfg& cfg = g.Graph();
    // Each nest makes 2 * depth nodes: depth heads, then depth latches.
    std::vector<CfgNode*> heads(depth);
    for (auto& head : heads) {
        head = g.Node();
    }
    // Only latches have slot 1 set: the loop sets it on the inner latches, and BuildLoops sets it
    // on latches[0].
    std::vector<CfgNode*> latches(depth);
    for (auto& latch : latches) {
        latch = g.Node(2);
    }
    cfg.SetSuccessor(from, 0, heads[0]);
    // With depth 2: H1 → H2, H2 → L2, L2 → H2 (slot 0) and L1 (slot 1), L1 → H1. L1's slot 1 is
    // left for the caller.
    for (std::size_t i = 0; i < depth; ++i) {
        cfg.SetSuccessor(heads[i], 0, i + 1 < depth ? heads[i + 1] : latches[i]);
        cfg.SetSuccessor(latches[i], 0, heads[i]);
        if (i > 0) {
            cfg.SetSuccessor(latches[i], 1, latches[i - 1]);
        }
    }
    return latches[0];  // slot 1 leaves the nest
}

void BuildLoops(GraphBuilder& g, std::size_t count, std::size_t depth) {
    CfgNode* from = g.Entry();
    // made counts only the 2 * depth nest nodes, not the join. With count 1000 and depth 8 this
    // builds 62 nests (made 0 to 976). Their joins make the graph a little larger than count.
    for (std::size_t made = 0; made + 2 * depth <= count; made += 2 * depth) {
        CfgNode* exit = BuildNest(g, from, depth);
        CfgNode* join = g.Node();
        // The outermost latch's slot 0 already loops back to heads[0], so slot 1 is its only way
        // out.
        g.Graph().SetSuccessor(exit, 1, join);
        from = join;
    }
    // If no nest fit, from is still the entry and the graph is entry → exit.
    g.Graph().SetSuccessor(from, 0, g.Exit());
}

void BuildSwitches(GraphBuilder& g, std::size_t count) {
    // A switch, its join and 998 arms make exactly 1000 nodes per group.
    constexpr std::size_t kArms = 998;
    Cfg& cfg = g.Graph();
    CfgNode* from = g.Entry();
    // The max builds at least one group when count is under 1000. count 1000 gives one group and
    // count 10000 gives ten.
    for (std::size_t made = 0; made + kArms + 2 <= std::max<std::size_t>(count, kArms + 2);
         made += kArms + 2) {
        CfgNode* sw = g.Manager().AddSwitch(&cfg, nullptr);
        CfgNode* join = g.Node();
        for (std::size_t arm = 0; arm < kArms; ++arm) {
            CfgNode* node = g.Node();
            cfg.SetSuccessor(node, 0, join);
            // Each arm is a case of the switch and also a predecessor of the join.
            cfg.AddSwitchCase(sw, node, nullptr);
        }
        cfg.SetSuccessor(from, 0, sw);
        from = join;
    }
    cfg.SetSuccessor(from, 0, g.Exit());
}

// Graphs are built once per shape and size and shared by the analyses.
GraphBuilder& GraphFor(Shape shape, std::size_t count) {
    // Keyed by (shape, count) and kept until exit. The build happens in GraphFor, before any timed
    // loop, so it is never timed; later analyses see the graph as earlier runs left it.
    static std::map<std::pair<int, std::size_t>, std::unique_ptr<GraphBuilder>> graphs;
    auto& slot = graphs[{shape, count}];
    if (slot == nullptr) {
        slot = std::make_unique<GraphBuilder>("bench");
        switch (shape) {
            case kChain:
                BuildChain(*slot, count);
                break;
            case kNestedLoops:
                BuildLoops(*slot, count, 8);
                break;
            case kDeepLoops:
                // depth = count / 2 makes one nest use exactly count nodes, for example a single
                // nest 500 deep for count 1000.
                BuildLoops(*slot, count, count / 2);
                break;
            case kWideSwitches:
                BuildSwitches(*slot, count);
                break;
        }
    }
    return *slot;
}

void ReportPerNode(benchmark::State& state, const Cfg& cfg) {
    state.counters["nodes"] = static_cast<double>(cfg.GetNodeCount());
    // The rate flag multiplies by iterations and divides by elapsed time, giving nodes per second.
    // kInvert turns that into seconds per node.
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(cfg.GetNodeCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TopoIds(benchmark::State& state, Shape shape) {
    Cfg& cfg = GraphFor(shape, static_cast<std::size_t>(state.range(0))).Graph();
    for (auto _ : state) {
        // The entry's topoId_ is put back to 0 before each pass, so every iteration starts from
        // the same entry state.
        cfg.GetEntry()->topoId_ = 0;
        cfg.ComputeTopoIds();
    }
    ReportPerNode(state, cfg);
}

void BM_Loops(benchmark::State& state, Shape shape) {
    Cfg& cfg = GraphFor(shape, static_cast<std::size_t>(state.range(0))).Graph();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cfg.ComputeLoops(false));
    }
    ReportPerNode(state, cfg);
}

void BM_Predecessors(benchmark::State& state, Shape shape) {
    Cfg& cfg = GraphFor(shape, static_cast<std::size_t>(state.range(0))).Graph();
    for (auto _ : state) {
        // The timed work is an invalidation plus one query of node 0's predecessors. The size is
        // kept so that the call stays in the build.
        cfg.InvalidatePredecessors();
        benchmark::DoNotOptimize(cfg.GetPredecessors(0).size());
    }
    ReportPerNode(state, cfg);
}

// Compaction of a graph whose nodes sit in reverse order: every node moves.
void BM_Compact(benchmark::State& state, Shape shape) {
    GraphBuilder& g = GraphFor(shape, static_cast<std::size_t>(state.range(0)));
    Cfg& cfg = g.Graph();
    for (auto _ : state) {
        // The reversal and renumbering are not timed. For [A, B, C, D] the result is [D, C, B, A]
        // with ids 0 to 3, so ids match positions but every node has moved.
        state.PauseTiming();
        std::reverse(cfg.nodes_.begin(), cfg.nodes_.end());
        for (std::size_t i = 0; i < cfg.nodes_.size(); ++i) {
            cfg.nodes_[i]->id_ = i;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.Manager().Compact(&cfg));
    }
    ReportPerNode(state, cfg);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // The four sizes, from 1k to 1M nodes, are given as long because that is what Arg takes.
    for (long count : {1000L, 10000L, 100000L, 1000000L}) {
        b->Arg(count);
    }
    b->Unit(benchmark::kMicrosecond);
}

// Registers each of the four shapes with every size, so one analysis gives 16 runs, named like
// BM_TopoIds/chain/1000.
#define SENTREL_CFG_BENCH(analysis)                                             \
    BENCHMARK_CAPTURE(BM_##analysis, chain, kChain)->Apply(Sizes);              \
    BENCHMARK_CAPTURE(BM_##analysis, nested_loops, kNestedLoops)->Apply(Sizes); \
    BENCHMARK_CAPTURE(BM_##analysis, deep_loops, kDeepLoops)->Apply(Sizes);     \
    BENCHMARK_CAPTURE(BM_##analysis, wide_switches, kWideSwitches)->Apply(Sizes)

// The runs are registered in this order; Compact runs before Predecessors, and the graphs it
// reorders are the ones Predecessors later uses.
SENTREL_CFG_BENCH(TopoIds);
SENTREL_CFG_BENCH(Loops);
SENTREL_CFG_BENCH(Compact);
SENTREL_CFG_BENCH(Predecessors);

}  // namespace

BENCHMARK_MAIN();
