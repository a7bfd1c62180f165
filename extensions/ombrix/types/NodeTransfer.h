#pragma once

#include <cstddef>
#include <vector>

#include "extensions/ombrix/types/ExpressionWalk.h"
#include "extensions/ombrix/types/UninitialisedLocals.h"
#include "extensions/ombrix/types/UninitialisedMembers.h"

namespace Qor::IR {
class Cfg;
class CfgNode;
class Symbol;
}  // namespace Qor::IR

namespace Qor::Ombrix {

class TypesProfileXtension;

// The type checker's transfer over the nodes of one function, visited once
// each in ascending topoId order. A node's in-sets are the unions of the
// out-sets of its predecessors with a topoId not above its own (back edges
// add nothing; a node not visited yet contributes empty sets). By kind:
// - Entry: the member out-set is every constructor member;
// - ExceptionExit, CallUnwind: both out-sets empty, nothing reported;
// - Call: with a callee whose function kind is not 3, each argument is walked
//   (written when its type is a pointer or a reference to non-const: a
//   reference to const only reads); the pending locals go
//   on, and the member out-set is the in-set less the members written through
//   any argument;
// - CallReturn and Declaration (which adds its variables to the pending
//   locals, except those of a type without data): both sets go on;
// - Expression: its expression is walked; then the pending locals are
//   reported and dropped, and the member out-set is the walk's result;
// - every other kind: the pending locals are reported and dropped; the member
//   set goes on.
// Out-sets are stored in the extension's per-node sets, indexed by node id.
class NodeTransfer {
public:
    // Sizes the extension's per-node sets for `cfg`.
    NodeTransfer(TypesProfileXtension& extension, IR::Cfg& cfg);
    NodeTransfer(const NodeTransfer&) = delete;
    NodeTransfer& operator=(const NodeTransfer&) = delete;

    void Visit(IR::CfgNode* node);
    // The member out-set of `node` (empty when it was not visited).
    MemberSet GetMemberOut(const IR::CfgNode* node) const;

private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    // The node's index in the per-node sets: its id, when the graph's node
    // list holds it there.
    std::size_t SlotOf(const IR::CfgNode* node) const;
    // Whether a node other than `reader` will still read the out-sets of
    // `node`, which lets `reader` take them over instead of copying.
    bool HasOtherReader(const IR::CfgNode& node, const IR::CfgNode& reader) const;
    void GatherInSets(IR::CfgNode& node, PendingLocals& pending, MemberSet& members);
    // The symbol of the function a Call calls, or null.
    static IR::Symbol* GetCallee(IR::CfgNode& call);
    void VisitCall(IR::CfgNode& call, std::size_t slot, PendingLocals& pending,
                   const MemberSet& members);

    TypesProfileXtension& extension_;
    IR::Cfg& cfg_;
    ExpressionWalk walk_;
    std::vector<bool> visited_;
    std::vector<IR::Symbol*> writtenMembers_;
};

}  // namespace Qor::Ombrix
