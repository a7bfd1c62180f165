/*
 * Runs the type checker's transfer for the nodes of one CFG, and stores each node's out-sets of
 * pending locals (declared but not yet written) and of uninitialised constructor members in the
 * extension's vectors, indexed by node slot. Visit gathers in-sets from forward predecessors,
 * applies the rule for the node's kind and stores the result. Expression nodes and the default
 * kinds report whatever locals are still pending and then pass on an empty pending set. A pending
 * out-set is moved rather than copied when no other unvisited successor will read it, which relies
 * on `visited_` being kept up to date by Visit.
 */
#include "extensions/ombrix/types/NodeTransfer.h"

#include <utility>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/types/CastRules.h"
#include "extensions/ombrix/types/StatelessTypes.h"
#include "extensions/ombrix/types/TypesProfileXtension.h"

namespace Qor::Ombrix {

namespace {

// Arguments of a callee with this function kind are not walked in VisitCall.
constexpr std::uint32_t kUnscannedFunctionKind = 3;
// For this call kind, GetCallee takes the callee from the node's leading expression rather than
// from GetFunction.
constexpr std::uint32_t kCallThroughTargetExpression = 5;

// Nodes whose out-sets stay empty whatever reaches them.
bool IgnoresInSets(IR::CfgNodeKind kind) {
    // Visit returns early for these kinds, so their slots keep the empty sets set by the
    // constructor, and HasOtherReader never counts them as readers.
    return kind == IR::CfgNodeKind::ExceptionExit || kind == IR::CfgNodeKind::CallUnwind;
}

// Whether an argument of `type` lets the callee write what it refers to: a
// pointer, or a reference to non-const. A reference to const only reads.
bool WritesThrough(const IR::Type* type) {
    // A null type gives false here, unlike GivesWriteAccess. Any pointer counts, even a pointer to
    // const: `const int*` gives true, `const int&` gives false and `int` gives false.
    if (type == nullptr) {
        return false;
    }
    if (type->IsReference()) {
        const IR::Type* referred = type->GetPointee();
        return referred == nullptr || !referred->IsConst();
    }
    return type->IsPointer();
}

}  // namespace

NodeTransfer::NodeTransfer(TypesProfileXtension& extension, IR::Cfg& cfg)
    : extension_(extension), cfg_(cfg), walk_(extension) {
    // Every slot starts empty and unvisited, which drops any results left from a previous CFG.
    const std::size_t count = cfg.GetNodeCount();
    extension_.pendingLocalsOut_.assign(count, PendingLocals());
    extension_.uninitialisedMembersOut_.assign(count, MemberSet());
    visited_.assign(count, false);
}

// A node's id is used as its slot only when the CFG's node vector holds that same node at that
// index. For example, a node with id 7 gets kNoSlot if `nodes[7]` is another node, and out-sets
// are never stored for such a node.
std::size_t NodeTransfer::SlotOf(const IR::CfgNode* node) const {
    if (node == nullptr) {
        return kNoSlot;
    }
    const std::uint64_t id = node->GetId();
    const std::vector<IR::CfgNode*>& nodes = cfg_.GetNodes();
    if (id < nodes.size() && nodes[static_cast<std::size_t>(id)] == node) {
        return static_cast<std::size_t>(id);
    }
    return kNoSlot;
}

MemberSet NodeTransfer::GetMemberOut(const IR::CfgNode* node) const {
    const std::size_t slot = SlotOf(node);
    return slot == kNoSlot ? MemberSet() : extension_.uninitialisedMembersOut_[slot];
}

// Successors with a lower topological id are back edges, which GatherInSets skips, so they do not
// count as readers. Successors in another CFG, ignoring kinds and unslotted successors are skipped
// as well.
bool NodeTransfer::HasOtherReader(const IR::CfgNode& node, const IR::CfgNode& reader) const {
    for (std::size_t i = 0; i < node.GetSuccessorCount(); ++i) {
        const IR::CfgNode* successor = node.GetSuccessor(i);
        if (successor == nullptr || successor == &reader || successor->GetCfg() != &cfg_ ||
            IgnoresInSets(successor->GetKind()) || successor->GetTopoId() < node.GetTopoId()) {
            continue;
        }
        const std::size_t slot = SlotOf(successor);
        if (slot != kNoSlot && !visited_[slot]) {
            return true;
        }
    }
    return false;
}

// Members are united from every slotted forward predecessor. Only the first non-empty pending set
// can be moved, because moving requires `pending` to be empty; for example, with predecessors A
// and B both holding {x}, A's set is moved and B's is united. A moved set is left empty in the
// predecessor's slot.
void NodeTransfer::GatherInSets(IR::CfgNode& node, PendingLocals& pending, MemberSet& members) {
    for (IR::CfgNode* predecessor : node.GetPredecessors()) {
        if (predecessor == nullptr || predecessor->GetTopoId() > node.GetTopoId()) {
            continue;
        }
        const std::size_t slot = SlotOf(predecessor);
        if (slot == kNoSlot) {
            continue;
        }
        members = MemberSet::Union(members, extension_.uninitialisedMembersOut_[slot]);
        PendingLocals& out = extension_.pendingLocalsOut_[slot];
        if (out.empty()) {
            continue;
        }
        if (pending.empty() && !HasOtherReader(*predecessor, node)) {
            pending = std::move(out);
            out.clear();
        } else {
            UnitePending(pending, out);
        }
    }
}

// If the leading expression is not a Symbol, the callee from GetFunction stays, and that callee
// may be null.
IR::Symbol* NodeTransfer::GetCallee(IR::CfgNode& call) {
    IR::Expression* function = call.GetFunction();
    IR::Symbol* callee = function != nullptr ? function->GetSymbol() : nullptr;
    if (call.GetCallKind() == kCallThroughTargetExpression) {
        // The call-target expression leads the node's expressions.
        IR::Expression* target = call.GetExpression();
        if (target != nullptr && target->GetKind() == IR::Operator::Symbol) {
            callee = target->GetSymbol();
        }
    }
    return callee;
}

// Pointer and non-const reference arguments are walked as written, so a local passed through them
// counts as initialised by the call. When the callee is unknown or unscanned, no argument is
// walked: pending locals pass through and members are unchanged. Pending locals are never reported
// at a call.
void NodeTransfer::VisitCall(IR::CfgNode& call, std::size_t slot, PendingLocals& pending,
                             const MemberSet& members) {
    // `writtenMembers_` is shared with the Expression case, so it must be emptied before each
    // walk.
    writtenMembers_.clear();
    const IR::Symbol* callee = GetCallee(call);
    if (callee != nullptr && callee->GetFunctionKind() != kUnscannedFunctionKind) {
        const bool checkCasts = HasUsableLocation(call);
        for (const IR::CallArgument& argument : call.GetArguments()) {
            if (argument.expression == nullptr) {
                continue;
            }
            const bool written = WritesThrough(argument.expression->GetType());
            walk_.Walk(&call, argument.expression, written, checkCasts, pending, writtenMembers_);
        }
    }
    if (slot == kNoSlot) {
        return;
    }
    extension_.pendingLocalsOut_[slot] = std::move(pending);
    extension_.uninitialisedMembersOut_[slot] =
        members.Without(writtenMembers_, extension_.ctorMembers);
}

void NodeTransfer::Visit(IR::CfgNode* node) {
    if (node == nullptr) {
        return;
    }
    const std::size_t slot = SlotOf(node);
    if (slot != kNoSlot) {
        // A node is marked visited before anything else, including the ignored kinds, so
        // HasOtherReader stops treating it as a reader.
        visited_[slot] = true;
    }
    const IR::CfgNodeKind kind = node->GetKind();
    if (IgnoresInSets(kind)) {
        return;
    }
    PendingLocals pending;
    MemberSet members;
    GatherInSets(*node, pending, members);

    auto storeOut = [&](PendingLocals&& pendingOut, const MemberSet& membersOut) {
        if (slot != kNoSlot) {
            extension_.pendingLocalsOut_[slot] = std::move(pendingOut);
            extension_.uninitialisedMembersOut_[slot] = membersOut;
        }
    };

    switch (kind) {
        case IR::CfgNodeKind::Entry:
            // The gathered in-sets are dropped here: every constructor member starts uninitialised
            // and no local is pending.
            storeOut(PendingLocals(), MemberSet::All(extension_.ctorMembers));
            break;
        case IR::CfgNodeKind::Call:
            VisitCall(*node, slot, pending, members);
            break;
        case IR::CfgNodeKind::CallReturn:
            // Its expression (the returned value's assignment) is not walked.
            storeOut(std::move(pending), members);
            break;
        // A later declaration of the same variable overwrites the node recorded for reports;
        // stateless types are never added to the pending set.
        case IR::CfgNodeKind::Declaration:
            for (IR::Symbol* variable : node->GetOperands()) {
                if (variable != nullptr) {
                    extension_.declarationNodes_[variable] = node;
                    // An object of a class without data has nothing to initialise.
                    if (!IsStateless(variable->GetType())) {
                        InsertPending(pending, variable);
                    }
                }
            }
            storeOut(std::move(pending), members);
            break;
        case IR::CfgNodeKind::Expression: {
            writtenMembers_.clear();
            if (IR::Expression* expression = node->GetExpression()) {
                // The root is not written; only assignment targets inside the tree erase pending
                // locals.
                walk_.Walk(node, expression, false, HasUsableLocation(*node), pending,
                           writtenMembers_);
            }
            // Reporting uses the pending set as left after the walk, so a local written in this
            // expression is not reported. The empty out-set means locals reported here are not
            // carried on to later nodes.
            ReportPendingLocals(extension_, pending, extension_.declarationNodes_);
            storeOut(PendingLocals(), members.Without(writtenMembers_, extension_.ctorMembers));
            break;
        }
        default:
            // Any other node reports all pending locals and clears them, passing on only the
            // member set.
            ReportPendingLocals(extension_, pending, extension_.declarationNodes_);
            storeOut(PendingLocals(), members);
            break;
    }
}

}  // namespace Qor::Ombrix
