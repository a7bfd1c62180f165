/*
 * Builds a control-flow graph in execution order by keeping open edges (holes: a node and a
 * successor slot) until the next node is placed. Place connects every pending hole and every bound
 * jump target to each new node. Linear nodes leave their slot 0 pending for whatever comes next,
 * while branches, switches, returns, throws, calls and dead ends leave their successors to the
 * caller. Forward jumps go through JumpTargets, which collect holes until they are bound; Finish
 * sends everything still open to the exit.
 */
#include "frontend/GraphBuilder.h"

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"

namespace Qor::FrontEnd {

GraphBuilder::GraphBuilder(IR::CfgManager& manager, IR::Cfg& cfg) : manager_(manager), cfg_(cfg) {
    // Slot 0 of the entry starts open, so the first placed node follows the entry. The exception
    // exit acts as an already-placed target for unwinding.
    pending_.push_back(Hole{cfg.GetEntry(), 0});
    exceptionExit_.node = cfg.GetExceptionExit();
}

std::vector<Hole> GraphBuilder::TakePending() {
    std::vector<Hole> holes;
    holes.swap(pending_);
    return holes;
}

void GraphBuilder::AddPending(const std::vector<Hole>& holes) {
    pending_.insert(pending_.end(), holes.begin(), holes.end());
}

void GraphBuilder::Connect(Hole hole, IR::CfgNode* target) {
    cfg_.SetSuccessor(hole.node, hole.slot, target);
}

// Stamps the current location and generated flag on the node, then connects every open hole and
// every bound target to it. For a linear node, its slot 0 becomes the only pending hole. For any
// other node nothing is left pending, so the caller must connect its successors, or code placed
// after it is unreachable.
IR::CfgNode* GraphBuilder::Place(IR::CfgNode* node, bool linear) {
    node->location_ = location_;
    if (generated_) {
        node->flags_ |= IR::kNodeCompilerGenerated;
    }
    for (const Hole& hole : pending_) {
        Connect(hole, node);
    }
    pending_.clear();
    for (JumpTarget* target : awaiting_) {
        target->node = node;
        for (const Hole& hole : target->waiting) {
            Connect(hole, node);
        }
        target->waiting.clear();
    }
    awaiting_.clear();
    if (linear) {
        pending_.push_back(Hole{node, 0});
    }
    return node;
}

IR::CfgNode* GraphBuilder::AddExpression(IR::Expression* expression) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddExpression(&cfg_, expression), true);
}

// userCode keeps a declaration the user wrote unmarked even inside a generated region; the
// builder's flag is restored afterwards.
IR::CfgNode* GraphBuilder::AddDeclaration(IR::Symbol* variable, bool userCode) {
    cfg_.SetCurrentLocation(location_);
    bool generated = generated_;
    if (userCode) {
        generated_ = false;
    }
    IR::CfgNode* node = Place(manager_.AddDeclaration(&cfg_, variable), true);
    generated_ = generated;
    return node;
}

IR::CfgNode* GraphBuilder::AddStaticDeclarationBegin(IR::Symbol* variable) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddStaticDeclarationBegin(&cfg_, variable), true);
}

IR::CfgNode* GraphBuilder::AddStaticDeclarationEnd() {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddStaticDeclarationEnd(&cfg_), true);
}

IR::CfgNode* GraphBuilder::AddCatchBegin(IR::Type* caughtType) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddCatchBegin(&cfg_, caughtType), true);
}

IR::CfgNode* GraphBuilder::AddCatchEnd() {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddCatchEnd(&cfg_), true);
}

IR::CfgNode* GraphBuilder::AddBranch(IR::Expression* condition) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddBranch(&cfg_, condition), false);
}

IR::CfgNode* GraphBuilder::AddSwitch(IR::Expression* expression) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddSwitch(&cfg_, expression), false);
}

// A return always goes to the graph's exit and leaves nothing pending, so code placed right after
// it has no predecessor.
IR::CfgNode* GraphBuilder::AddReturn(IR::Expression* expression) {
    cfg_.SetCurrentLocation(location_);
    IR::CfgNode* node = Place(manager_.AddReturn(&cfg_, expression), false);
    Connect(Hole{node, 0}, cfg_.GetExit());
    return node;
}

IR::CfgNode* GraphBuilder::AddThrow(IR::Expression* expression, IR::Type* type) {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddThrow(&cfg_, expression, type), false);
}

IR::CfgNode* GraphBuilder::AddDeadEnd() {
    cfg_.SetCurrentLocation(location_);
    return Place(manager_.AddNop(&cfg_), false);
}

// The call's return and unwind nodes get the same location and generated flag as the call itself;
// connecting them is left to the caller.
IR::CfgNode* GraphBuilder::AddCall(IR::Symbol* target) {
    cfg_.SetCurrentLocation(location_);
    IR::CfgNode* call = Place(manager_.AddCall(&cfg_, target), false);
    for (IR::CfgNode* part : {call->GetReturnNode(), call->GetUnwindNode()}) {
        part->location_ = location_;
        if (generated_) {
            part->flags_ |= IR::kNodeCompilerGenerated;
        }
    }
    return call;
}

// Targets are held by the builder, and Finish resolves any holes still waiting on them.
JumpTarget* GraphBuilder::NewTarget() {
    return &targets_.emplace_back();
}

// When the target already has a node (a backward jump), the holes are connected now. Otherwise
// they wait until the target's node is placed.
void GraphBuilder::Jump(JumpTarget* target, const std::vector<Hole>& holes) {
    if (target->node != nullptr) {
        for (const Hole& hole : holes) {
            Connect(hole, target->node);
        }
    } else {
        target->waiting.insert(target->waiting.end(), holes.begin(), holes.end());
    }
}

// Binding turns the target's waiting holes into pending ones, as with fall-through, and the target
// awaits the next placed node, which becomes its node. A jump made before that node exists still
// waits and is connected by Place.
void GraphBuilder::Bind(JumpTarget* target) {
    if (target->node != nullptr) {
        // Already placed (a label bound twice after errors): jump there.
        Jump(target, TakePending());
        return;
    }
    AddPending(target->waiting);
    target->waiting.clear();
    awaiting_.push_back(target);
}

// Closes the graph. Pending holes go to the exit, and targets bound with no node after them take
// the exit as their node. Holes still waiting on a target go to its node if it was placed,
// otherwise to the exit, as for a goto whose label was never bound.
void GraphBuilder::Finish() {
    IR::CfgNode* exit = cfg_.GetExit();
    for (const Hole& hole : pending_) {
        Connect(hole, exit);
    }
    pending_.clear();
    for (JumpTarget* target : awaiting_) {
        target->node = exit;
    }
    awaiting_.clear();
    for (JumpTarget& target : targets_) {
        for (const Hole& hole : target.waiting) {
            Connect(hole, target.node != nullptr ? target.node : exit);
        }
        target.waiting.clear();
    }
}

}  // namespace Qor::FrontEnd
