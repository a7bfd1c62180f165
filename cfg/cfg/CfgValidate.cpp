/*
 * Checks the structural invariants of a Cfg and stops through RUK_ASSERT or RUK_FAIL at the first
 * one broken. Each node must sit at the index equal to its id and belong to this graph. There may
 * be at most one Entry, one Exit and one ExceptionExit, and they must match the graph's fields.
 * Each Call must be followed at the next two ids by its return and unwind nodes. When the
 * predecessor lists are marked valid, each node's recorded list must equal, as a multiset, the
 * edges into it.
 */
#include <algorithm>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/symbol/Symbol.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// A Call has exactly two slots, return then unwind, and both nodes must come right after it in id
// order. For example, a call with id 7 needs its return at 8 and its unwind at 9, each stored at
// that index and pointing back to the call.
void CheckCallTriple(const std::vector<CfgNode*>& nodes, CfgNode* node) {
    RUK_ASSERT(node->GetSuccessorCount() == 2);
    CfgNode* returnNode = node->successors_[0];
    CfgNode* unwindNode = node->successors_[1];
    if (returnNode == nullptr || returnNode->GetId() != 1 + node->GetId()) {
        RUK_FAIL("node->GetReturnNode()->GetId() == 1 + node->GetId()");
    }
    if (unwindNode == nullptr || unwindNode->GetId() != 2 + node->GetId()) {
        RUK_FAIL("node->GetUnwindNode()->GetId() == 2 + node->GetId()");
    }
    RUK_ASSERT(returnNode->GetId() < nodes.size() && nodes[returnNode->GetId()] == returnNode);
    RUK_ASSERT(unwindNode->GetId() < nodes.size() && nodes[unwindNode->GetId()] == unwindNode);
    RUK_ASSERT(returnNode->IsCallReturn() && returnNode->GetCallNode() == node);
    RUK_ASSERT(unwindNode->IsCallUnwind() && unwindNode->GetCallNode() == node);
}

}  // namespace

void Cfg::Validate() {
    const std::vector<CfgNode*>& nodes = nodes_;
    // Holds the Entry, Exit and ExceptionExit seen, in that order. A kind never seen stays null,
    // so the matching field must then be null too.
    CfgNode* entries[3] = {nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        CfgNode* node = nodes[i];
        RUK_ASSERT(node != NULL);
        // Ids are dense positions in nodes_, which later checks rely on when they index by id.
        RUK_ASSERT(node->GetId() == i);
        RUK_ASSERT(node->GetCfg() == this);
        switch (node->GetKind()) {
            case CfgNodeKind::Entry:
                if (entries[0] != nullptr) {
                    RUK_FAIL("!\"Cfg cannot have multiple CfgEntry nodes\"");
                }
                entries[0] = node;
                break;
            case CfgNodeKind::Exit:
                if (entries[1] != nullptr) {
                    RUK_FAIL("!\"Cfg cannot have multiple CfgExit nodes\"");
                }
                entries[1] = node;
                break;
            case CfgNodeKind::ExceptionExit:
                if (entries[2] != nullptr) {
                    RUK_FAIL("!\"Cfg cannot have multiple CfgExceptionExit nodes\"");
                }
                entries[2] = node;
                break;
            case CfgNodeKind::Call:
                CheckCallTriple(nodes, node);
                break;
            case CfgNodeKind::CallReturn:
            case CfgNodeKind::CallUnwind: {
                // Its call sits one or two places before it.
                std::uint64_t distance = node->IsCallReturn() ? 1 : 2;
                CfgNode* call = node->GetCallNode();
                RUK_ASSERT(call != NULL && call->IsCall());
                // For example, an unwind node with id 9 gives distance 2, so its call must have id
                // 7.
                RUK_ASSERT(call->GetId() + distance == node->GetId());
                RUK_ASSERT(call->GetId() < nodes.size() && nodes[call->GetId()] == call);
                break;
            }
            case CfgNodeKind::Declaration: {
                Symbol* variable = node->GetVariable();
                RUK_ASSERT(variable);
                RUK_ASSERT(variable->IsParameter() || variable->IsLocal() ||
                           variable->IsTemporary() || variable->IsReturn());
                break;
            }
            case CfgNodeKind::StaticDeclarationBegin: {
                Symbol* variable = node->GetVariable();
                RUK_ASSERT(variable);
                break;
            }
            default:
                break;
        }
        // Empty slots and edges into another graph are skipped. Only targets in this graph must be
        // registered at their id.
        for (CfgNode* successor : node->successors_) {
            if (successor != nullptr && successor->GetCfg() == this) {
                RUK_ASSERT(successor->GetId() < nodes.size() &&
                           nodes[successor->GetId()] == successor);
            }
        }
    }
    RUK_ASSERT(entry_ == entries[0]);
    RUK_ASSERT(exit_ == entries[1]);
    RUK_ASSERT(exceptionExit_ == entries[2]);

    // Stale predecessor lists are not compared.
    if (!predecessorsValid_) {
        return;
    }
    if (nodePredecessors_.size() != nodes.size()) {
        RUK_FAIL("nodePredecessors.size() == nodes.size()");
    }
    // Compare each list, as a multiset, with the edges into the node.
    std::vector<std::vector<CfgNode*>> expected(nodes.size());
    for (CfgNode* node : nodes) {
        for (CfgNode* successor : node->successors_) {
            if (successor != nullptr && successor->GetCfg() == this) {
                expected[successor->GetId()].push_back(node);
            }
        }
    }
    // Sorting both lists by id lines them up, so a node reached twice counts twice on each side.
    // An example is a branch whose two slots share a target.
    auto byId = [](const CfgNode* a, const CfgNode* b) { return a->GetId() < b->GetId(); };
    std::vector<CfgNode*> recorded;
    for (CfgNode* node : nodes) {
        std::vector<CfgNode*>& edges = expected[node->GetId()];
        recorded = nodePredecessors_.Of(node->GetId()).ToVector();
        for (CfgNode* pred : recorded) {
            // Every recorded predecessor must have an edge to the node.
            RUK_ASSERT(pred != NULL && pred->GetCfg() == this);
            // Each recorded predecessor is first checked for a real edge, which gives a sharper
            // failure than the multiset comparison below.
            auto loc = std::find(pred->successors_.begin(), pred->successors_.end(), node);
            if (loc == pred->successors_.end() || *loc != node) {
                RUK_FAIL("*loc == node");
            }
        }
        std::sort(edges.begin(), edges.end(), byId);
        std::sort(recorded.begin(), recorded.end(), byId);
        if (edges != recorded) {
            RUK_FAIL("!\"not found\"");
        }
    }
}

}  // namespace Qor::IR
