// Edge editing. Every edit keeps the predecessor lists in step when they are
// valid: one entry in a node's list per edge into it from the same graph.

#include <algorithm>

#include "cfg/cfg/Cfg.h"
#include "utility/Assert.h"

namespace Qor::IR {

void Cfg::SetSuccessor(CfgNode* from, std::size_t index, CfgNode* to) {
    RUK_ASSERT(from != NULL);
    RUK_ASSERT(index < from->GetSuccessorCount());
    RUK_ASSERT(from->GetCfg() == this);
    CfgNode* old = from->successors_[index];
    if (predecessorsValid_) {
        // Append first: if that fails nothing has changed.
        if (to != nullptr && to->cfg_ == this) {
            nodePredecessors_.Append(to->id_, from);
        }
        if (old != nullptr && old->cfg_ == this) {
            const bool erased = nodePredecessors_.EraseOne(old->id_, from);
            RUK_ASSERT(erased);
        }
    }
    from->successors_[index] = to;
    InvalidateAnalyses();
}

void Cfg::InsertOnEdge(CfgNode* from, std::size_t index, CfgNode* onEdge) {
    RUK_ASSERT(from != NULL);
    RUK_ASSERT(onEdge != NULL);
    RUK_ASSERT(index < from->GetSuccessorCount());
    RUK_ASSERT(from != onEdge);
    CfgNode* p = from->successors_[index];
    RUK_ASSERT(p != onEdge);
    RUK_ASSERT(onEdge->GetSuccessorCount() > 0);
    RUK_ASSERT(onEdge->GetCfg() == this);
    SetSuccessor(from, index, onEdge);
    SetSuccessor(onEdge, 0, p);
}

void Cfg::Bypass(CfgNode* from, std::size_t index, CfgNode* to, CfgNode* mid) {
    RUK_ASSERT(from != NULL);
    RUK_ASSERT(to != NULL);
    RUK_ASSERT(index < from->GetSuccessorCount());
    RUK_ASSERT(from->GetSuccessor(index) == mid);
    SetSuccessor(from, index, to);
    if (mid != nullptr && mid->cfg_ == this && mid->GetSuccessorCount() > 0) {
        SetSuccessor(mid, 0, nullptr);
    }
}

void Cfg::RemoveNode(CfgNode* baseNode) {
    RUK_ASSERT(baseNode != NULL);
    RUK_ASSERT(baseNode->GetCfg() == this);
    RUK_ASSERT(baseNode->GetSuccessorCount() == 1);
    GetPredecessors(baseNode->id_);  // builds the lists when needed
    CfgNode* to = baseNode->successors_[0];
    try {
        if (to != nullptr && to->cfg_ == this) {
            const bool erased = nodePredecessors_.EraseOne(to->id_, baseNode);
            RUK_ASSERT(erased);
        }
        baseNode->successors_[0] = nullptr;
        if (to == baseNode) {
            to = nullptr;  // a node looping on itself leaves nothing to bypass to
        }
        std::vector<CfgNode*> preds = nodePredecessors_.Of(baseNode->id_).ToVector();
        nodePredecessors_.Empty(baseNode->id_);
        for (CfgNode* pred : preds) {
            // A predecessor with several edges to the node occurs once per edge;
            // the first visit redirects all of them.
            for (CfgNode*& slot : pred->successors_) {
                if (slot != baseNode) {
                    continue;
                }
                slot = to;
                if (to != nullptr && to->cfg_ == this) {
                    nodePredecessors_.Append(to->id_, pred);
                }
            }
        }
    } catch (...) {
        InvalidatePredecessors();  // rebuilt from the edges on the next use
        InvalidateAnalyses();
        throw;
    }
    InvalidateAnalyses();
}

void Cfg::ReplaceNode(CfgNode* originalNode, CfgNode* newNode) {
    RUK_ASSERT(originalNode != NULL);
    RUK_ASSERT(newNode != NULL);
    RUK_ASSERT(originalNode->GetCfg() == this && newNode->GetCfg() == this);
    RUK_ASSERT(newNode->GetPredecessorCount() == 0);
    for (CfgNode* pred : nodePredecessors_.Of(originalNode->id_)) {
        for (CfgNode*& slot : pred->successors_) {
            if (slot == originalNode) {
                slot = newNode;
            }
        }
    }
    nodePredecessors_.Swap(originalNode->id_, newNode->id_);
    RUK_ASSERT(originalNode->GetPredecessors().size() == 0);
    InvalidateAnalyses();
}

void Cfg::AddSwitchCase(CfgNode* switchNode, CfgNode* target, Expression* caseLabel) {
    RUK_ASSERT(switchNode != NULL && switchNode->GetKind() == CfgNodeKind::Switch);
    RUK_ASSERT(switchNode->GetCfg() == this);
    std::size_t slot = switchNode->successors_.size();
    // Slot 0 is the default and has no label.
    RUK_ASSERT(caseLabel == NULL || slot != 0);
    if (slot != 0) {
        // The switched expression (possibly absent) is element 0; labels follow.
        switchNode->expressions_.resize(slot);
        switchNode->expressions_.push_back(caseLabel);
    }
    switchNode->successors_.push_back(nullptr);
    try {
        SetSuccessor(switchNode, slot, target);
    } catch (...) {
        switchNode->successors_.pop_back();
        if (slot != 0) {
            switchNode->expressions_.pop_back();
        }
        throw;
    }
}

}  // namespace Qor::IR
