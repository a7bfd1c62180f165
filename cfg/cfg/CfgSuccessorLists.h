#pragma once

// The graph's edges as successor ids in one compressed array, made by a single
// pass over the nodes in id order. The walks of the analyses run over these
// arrays instead of chasing node pointers, which keeps them fast on graphs far
// larger than the caches. Private to the graph component.

#include <cstdint>
#include <vector>

#include "utility/CheckedSpan.h"

namespace Qor::IR {

class Cfg;
class CfgNode;

struct SuccessorLists {
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::vector<std::uint32_t> start;    // per node id, plus one: where its successors begin
    std::vector<std::uint32_t> targets;  // successor ids in slot order

    std::uint32_t Count() const { return static_cast<std::uint32_t>(start.size() - 1); }
    Utility::CheckedSpan<std::uint32_t> Of(std::uint32_t node) const {
        return {targets.data() + start[node], start[node + 1] - start[node]};
    }
};

// The successors of every node of `cfg`, null slots and nodes of other graphs
// left out. A graph of 2^32 nodes or more is an internal error.
SuccessorLists CollectSuccessors(const Cfg& cfg);

// Whether `node` is a node of `cfg` (held at its id).
bool IsNodeOf(const Cfg& cfg, const CfgNode* node);

}  // namespace Qor::IR
