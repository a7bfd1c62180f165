// Topological numbering: the 1-based reverse postorder of one iterative
// depth-first walk from the entry. Edges into a node with a smaller or equal
// number close a cycle; edges into a larger number never do.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgSuccessorLists.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// `reversed` walks each node's successors in slot order, so slot 0 is walked
// first; otherwise the last slot is walked first.
void NumberNodes(Cfg& cfg, bool reversed) {
    CfgNode* entry = cfg.GetEntry();
    RUK_ASSERT(entry != NULL);
    RUK_ASSERT(IsNodeOf(cfg, entry));
    const std::shared_ptr<const SuccessorLists> shared = cfg.GetSuccessorLists();
    const SuccessorLists& successors = *shared;
    const std::uint32_t count = successors.Count();

    // Per node id: 0 not yet reached, kOpen on the walk's path, else the
    // 1-based place at which the node finished.
    constexpr std::uint32_t kOpen = SuccessorLists::kNone;
    std::vector<std::uint32_t> mark(count, 0);
    struct Frame {
        std::uint32_t node;
        std::uint32_t left;  // successors not yet looked at
    };
    std::vector<Frame> stack;
    stack.reserve(count);  // pages are only touched as deep as the walk goes
    std::uint32_t finished = 0;
    auto open = [&](std::uint32_t node) {
        mark[node] = kOpen;
        stack.push_back({node, successors.start[node + 1] - successors.start[node]});
    };
    open(static_cast<std::uint32_t>(entry->GetId()));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.left == 0) {
            mark[top.node] = ++finished;
            stack.pop_back();
            continue;
        }
        const std::uint32_t first = successors.start[top.node];
        const std::uint32_t total = successors.start[top.node + 1] - first;
        const std::uint32_t slot = reversed ? total - top.left : top.left - 1;
        --top.left;
        const std::uint32_t next = successors.targets[first + slot];
        if (mark[next] == 0) {
            open(next);
        }
    }

    // Reverse postorder: the node that finished last gets 1. Written to the
    // nodes in id order (mostly their order in memory); unreached nodes keep
    // their number.
    const std::vector<CfgNode*>& nodes = cfg.GetNodes();
    for (std::size_t id = 0; id < count; ++id) {
        if (id + kPrefetchNodesAhead < count) {
            PrefetchForWrite(nodes[id + kPrefetchNodesAhead]);
        }
        if (mark[id] != 0) {
            nodes[id]->topoId_ = finished + 1 - mark[id];
        }
    }
}

}  // namespace

void Cfg::EnsureTopoIds() {
    RUK_ASSERT(GetEntry() != NULL);
    if (GetEntry()->topoId_ == 0) {
        ComputeTopoIds();
    }
}

void Cfg::ComputeTopoIds() {
    RUK_ASSERT(GetEntry() != NULL);
    if (!(GetEntry()->topoId_ == 0)) {
        RUK_FAIL("GetEntry()->topoId == 0");
    }
    NumberNodes(*this, false);
    if (!(GetEntry()->topoId_ != 0)) {
        RUK_FAIL("GetEntry()->topoId != 0");
    }
}

void Cfg::RecomputeTopoIds() {
    RUK_ASSERT(GetEntry() != NULL);
    NumberNodes(*this, true);
    if (!(GetEntry()->topoId_ != 0)) {
        RUK_FAIL("GetEntry()->topoId != 0");
    }
}

}  // namespace Qor::IR
