#pragma once

// The graph's edges as successor ids in one compressed array, made by a single
// pass over the nodes in id order. The walks of the analyses run over these
// arrays instead of chasing node pointers, which keeps them fast on graphs far
// larger than the caches. Private to the graph component.

#include <cstdint>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "utility/CheckedSpan.h"

namespace Qor::IR {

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
// left out. A graph of 2^32 nodes or more is an internal error. With `kinds`,
// also every node's kind by id, read in the same pass.
SuccessorLists CollectSuccessors(const Cfg& cfg, std::vector<CfgNodeKind>* kinds = nullptr);

// Whether `node` is a node of `cfg` (held at its id).
inline bool IsNodeOf(const Cfg& cfg, const CfgNode* node) {
    const std::vector<CfgNode*>& nodes = cfg.GetNodes();
    return node != nullptr && node->GetCfg() == &cfg && node->GetId() < nodes.size() &&
           nodes[node->GetId()] == node;
}

// Asks for the memory at `address` ahead of its use (a hint; never faults).
inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
inline void PrefetchForWrite(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

// How many nodes ahead the walks over all nodes ask for a node, and for what
// it points at: far enough to cover a memory access on large graphs.
constexpr std::size_t kPrefetchNodesAhead = 48;
constexpr std::size_t kPrefetchTargetsAhead = 24;

}  // namespace Qor::IR
