#include "cfg/cfg/CfgCompaction.h"

#include <memory>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgSuccessorLists.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

constexpr std::uint32_t kNone = SuccessorLists::kNone;

// Works out every node's new id with one walk over the successor arrays, then
// moves the nodes there in one pass. The ids are those that placing each node
// reached by the walk at the next free id (exchanging it with the node there)
// would give.
class Compactor {
public:
    explicit Compactor(Cfg& cfg) : cfg_(cfg), nodes_(cfg.nodes_) {}

    std::size_t Run() {
        cfg_.InvalidatePredecessors();
        cfg_.InvalidateAnalyses();
        CfgNode* entry = cfg_.GetEntry();
        RUK_ASSERT(entry != NULL);
        RUK_ASSERT(IsNodeOf(cfg_, entry));
        successors_ = CollectSuccessors(cfg_, &kinds_);
        newId_.assign(nodes_.size(), kNone);

        Place(entry);
        for (CfgNode* exit : {cfg_.GetExit(), cfg_.GetExceptionExit()}) {
            if (exit != nullptr && IsNodeOf(cfg_, exit)) {
                Place(exit);
            }
        }
        std::vector<std::uint32_t> stack{Id(entry)};
        while (!stack.empty()) {
            std::uint32_t node = stack.back();
            stack.pop_back();
            for (std::uint32_t successor : successors_.Of(node)) {
                if (Visited(successor)) {
                    continue;
                }
                // A call moves with its return and unwind nodes. Reaching one of
                // those first (an edge into it from elsewhere) moves the whole
                // triple too, so compaction never separates a triple or keeps a
                // node whose call it destroys.
                CfgNode* call = TripleCallOf(successor);
                if (call != nullptr) {
                    CfgNode* returnNode = call->GetReturnNode();
                    CfgNode* unwindNode = call->GetUnwindNode();
                    RUK_ASSERT(IsNodeOf(cfg_, returnNode));
                    RUK_ASSERT(IsNodeOf(cfg_, unwindNode));
                    Place(call);
                    Place(returnNode);
                    Place(unwindNode);
                    stack.push_back(Id(returnNode));
                    stack.push_back(Id(unwindNode));
                } else {
                    Place(successor);
                    stack.push_back(successor);
                }
            }
        }

        std::vector<CfgNode*> kept(next_, nullptr);
        std::size_t removed = 0;
        for (std::size_t id = 0; id < nodes_.size(); ++id) {
            // Each node and its new slot are written: ask for both ahead.
            if (id + kPrefetchNodesAhead < nodes_.size()) {
                PrefetchForWrite(nodes_[id + kPrefetchNodesAhead]);
                const std::uint32_t ahead = newId_[id + kPrefetchNodesAhead];
                if (ahead != kNone) {
                    PrefetchForWrite(&kept[ahead]);
                }
            }
            CfgNode* node = nodes_[id];
            if (newId_[id] == kNone) {
                cfg_.GiveBackNode(node);
                ++removed;
                continue;
            }
            node->id_ = newId_[id];
            kept[newId_[id]] = node;
        }
        nodes_.swap(kept);
        cfg_.SetSuccessorLists(Renumbered());
        return removed;
    }

private:
    // The successor arrays of the kept nodes under their new ids, so that the
    // analyses that follow need not collect them from the nodes again.
    std::shared_ptr<const SuccessorLists> Renumbered() const {
        auto lists = std::make_shared<SuccessorLists>();
        std::vector<std::uint32_t> oldId(next_);
        for (std::size_t id = 0; id < newId_.size(); ++id) {
            if (newId_[id] != kNone) {
                oldId[newId_[id]] = static_cast<std::uint32_t>(id);
            }
        }
        lists->start.resize(std::size_t{next_} + 1);
        lists->targets.reserve(successors_.targets.size());
        for (std::uint32_t id = 0; id < next_; ++id) {
            lists->start[id] = static_cast<std::uint32_t>(lists->targets.size());
            for (std::uint32_t successor : successors_.Of(oldId[id])) {
                if (newId_[successor] != kNone) {  // an exit's edge out may lead nowhere kept
                    lists->targets.push_back(newId_[successor]);
                }
            }
        }
        lists->start[next_] = static_cast<std::uint32_t>(lists->targets.size());
        return lists;
    }

    static std::uint32_t Id(const CfgNode* node) {
        return static_cast<std::uint32_t>(node->GetId());
    }
    bool Visited(std::uint32_t id) const { return newId_[id] != kNone; }
    bool Visited(const CfgNode* node) const { return Visited(Id(node)); }

    // The call that node `id` moves with: itself for a call, its call for a
    // return or unwind node that has one in this graph; else null. Only those
    // two kinds of node are read.
    CfgNode* TripleCallOf(std::uint32_t id) const {
        const CfgNodeKind kind = kinds_[id];
        if (kind == CfgNodeKind::Call) {
            return nodes_[id];
        }
        if (kind != CfgNodeKind::CallReturn && kind != CfgNodeKind::CallUnwind) {
            return nullptr;
        }
        CfgNode* call = nodes_[id]->GetCallNode();
        if (call == nullptr || !call->IsCall() || !IsNodeOf(cfg_, call) ||
            call->GetSuccessorCount() < 2) {
            return nullptr;
        }
        return call;
    }

    void Place(const CfgNode* node) { Place(Id(node)); }
    // By id, so that the walk need not read the node.
    void Place(std::uint32_t id) {
        RUK_ASSERT(!Visited(id));
        newId_[id] = next_++;
    }

    Cfg& cfg_;
    std::vector<CfgNode*>& nodes_;
    SuccessorLists successors_;
    std::vector<CfgNodeKind> kinds_;    // per current id
    std::vector<std::uint32_t> newId_;  // per current id
    std::uint32_t next_ = 0;
};

}  // namespace

std::size_t CompactCfg(Cfg& cfg) {
    return Compactor(cfg).Run();
}

}  // namespace Qor::IR
