// Topological numbering: the 1-based reverse postorder of one iterative
// depth-first walk from the entry. Edges into a node with a smaller or equal
// number close a cycle; edges into a larger number never do.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgSuccessorLists.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

enum : std::uint8_t { kNew = 0, kOpen = 1, kDone = 2 };

// `reversed` pushes each node's successors in reverse slot order, so slot 0 is
// walked first; otherwise the last slot is walked first.
void NumberNodes(Cfg& cfg, bool reversed) {
    constexpr std::uint32_t kSeparator = SuccessorLists::kNone;
    CfgNode* entry = cfg.GetEntry();
    RUK_ASSERT(entry != NULL);
    RUK_ASSERT(IsNodeOf(cfg, entry));
    const SuccessorLists successors = CollectSuccessors(cfg);
    std::vector<std::uint8_t> state(successors.Count(), kNew);
    std::vector<std::uint32_t> work{static_cast<std::uint32_t>(entry->GetId())};
    std::vector<std::uint32_t> pending;  // successors still to look at, a separator per node
    std::vector<std::uint32_t> finished;

    while (!work.empty()) {
        const std::uint32_t node = work.back();
        if (state[node] == kNew) {
            state[node] = kOpen;
            pending.push_back(kSeparator);
            auto next = successors.Of(node);
            std::size_t firstPushed = pending.size();
            pending.insert(pending.end(), next.begin(), next.end());
            if (reversed) {
                std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstPushed),
                             pending.end());
            }
        } else if (state[node] != kOpen) {
            RUK_ASSERT(false);
        }
        for (;;) {
            const std::uint32_t next = pending.back();
            pending.pop_back();
            if (next == kSeparator) {
                finished.push_back(node);
                state[node] = kDone;
                work.pop_back();
                break;
            }
            if (state[next] == kNew) {
                work.push_back(next);
                break;
            }
        }
    }

    const std::vector<CfgNode*>& nodes = cfg.GetNodes();
    const std::size_t count = finished.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kPrefetchNodesAhead < count) {
            PrefetchForWrite(nodes[finished[count - 1 - k - kPrefetchNodesAhead]]);
        }
        nodes[finished[count - 1 - k]]->topoId_ = k + 1;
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
