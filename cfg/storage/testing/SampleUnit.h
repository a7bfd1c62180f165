#pragma once

// Graphs for the storage tests and benchmarks: one graph manager and a few finished graphs
// that between them use every node kind that can be stored, every operator,
// every type kind and every symbol kind, with suppressions, locations,
// conditions, flags, empty slots and temporaries.

#include <cstddef>
#include <string>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IO::Testing {

struct SampleUnit {
    Utility::RefPtr<IR::CfgManager> manager;
    std::vector<Utility::RefPtr<IR::Cfg>> graphs;

    std::vector<IR::Cfg*> Graphs() const;
};

// The rich sample: a function using everything, a sequencer graph, a graph of
// only its three fixed nodes, and a graph with a call triple and a loop.
SampleUnit BuildSampleUnit();

// `count` small graphs in one manager, each with a branch, a loop, a call and
// a few expressions (for size and speed measurements).
SampleUnit BuildManyGraphs(std::size_t count);

// A graph whose one Expression node holds a chain of `depth` nested unary
// expressions.
SampleUnit BuildDeepExpression(std::size_t depth);

// The text dump of a graph.
std::string Dump(IR::Cfg* cfg);

}  // namespace Qor::IO::Testing
