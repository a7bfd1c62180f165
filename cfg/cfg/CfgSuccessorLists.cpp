#include "cfg/cfg/CfgSuccessorLists.h"

#include "cfg/cfg/Cfg.h"
#include "utility/Assert.h"

namespace Qor::IR {

SuccessorLists CollectSuccessors(const Cfg& cfg, std::vector<CfgNodeKind>* kinds) {
    const std::vector<CfgNode*>& nodes = cfg.GetNodes();
    RUK_ASSERT(nodes.size() < SuccessorLists::kNone);
    SuccessorLists lists;
    lists.start.resize(nodes.size() + 1);
    lists.targets.reserve(nodes.size() + nodes.size() / 2);
    if (kinds != nullptr) {
        kinds->resize(nodes.size());
    }
    // The nodes are read one after another, but each read waits for memory on
    // large graphs: ask for the nodes ahead, and then for the nodes their
    // successor slots point at (whose ids are read).
    for (std::size_t id = 0; id < nodes.size(); ++id) {
        if (id + kPrefetchNodesAhead < nodes.size()) {
            Prefetch(nodes[id + kPrefetchNodesAhead]);
        }
        if (id + kPrefetchTargetsAhead < nodes.size()) {
            const CfgNodeSuccessors& ahead = nodes[id + kPrefetchTargetsAhead]->successors_;
            Prefetch(ahead.data());
            for (const CfgNode* successor : ahead) {
                Prefetch(successor);
            }
        }
        if (kinds != nullptr) {
            (*kinds)[id] = nodes[id]->GetKind();
        }
        lists.start[id] = static_cast<std::uint32_t>(lists.targets.size());
        for (const CfgNode* successor : nodes[id]->successors_) {
            if (IsNodeOf(cfg, successor)) {
                lists.targets.push_back(static_cast<std::uint32_t>(successor->GetId()));
            }
        }
    }
    RUK_ASSERT(lists.targets.size() < SuccessorLists::kNone);
    lists.start[nodes.size()] = static_cast<std::uint32_t>(lists.targets.size());
    return lists;
}

}  // namespace Qor::IR
