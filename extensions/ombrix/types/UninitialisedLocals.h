#pragma once

#include <unordered_map>
#include <vector>

namespace Qor::IR {
class CfgNode;
class Symbol;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// Locals declared and not yet initialised: a set of symbols kept as a vector
// in ascending pointer order without repeats. Such sets stay small: they are
// reported and emptied at every statement boundary.
using PendingLocals = std::vector<IR::Symbol*>;

// The Declaration node of each local seen (the last one in visiting order).
using DeclarationNodes = std::unordered_map<IR::Symbol*, IR::CfgNode*>;

void InsertPending(PendingLocals& pending, IR::Symbol* local);
void ErasePending(PendingLocals& pending, IR::Symbol* local);
// `into` becomes the union of both.
void UnitePending(PendingLocals& into, const PendingLocals& other);

// Reports 26494 for every local of `pending`, in set order, at its
// declaration node: "Variable '<display name>' is uninitialized. Always
// initialize an object. (type.5: <help address>)". A local whose declaration
// node is unknown or has no usable location is dropped silently. Leaves
// `pending` empty.
void ReportPendingLocals(Qorx::AnalysisExtension& extension, PendingLocals& pending,
                         const DeclarationNodes& declarationNodes);

}  // namespace Qor::Ombrix
