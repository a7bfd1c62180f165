#pragma once

#include <string_view>
#include <vector>

#include "host/DefectCollector.h"
#include "host/findings/Finding.h"

namespace Qor::IR {
class Symbol;
}  // namespace Qor::IR

namespace Qor::Host {

// The path that explains a finding about state left unwritten, found in the
// reported function's graph:
// - 26494 (a local found uninitialised; reported at its declaration node):
//   the declaration, the reads of the local on the way, and the node where
//   it is still unwritten (at a branch, which way skips the assignment);
// - 26495 (a member a constructor leaves uninitialised; reported at the
//   entry): the constructor, each branch whose other way assigns the member,
//   and the return or end that leaves it unassigned.
// What writes a local or member is judged as the type checker does
// (assignment targets, pointer and non-const reference arguments). `name` is
// the name the finding's message gives the local or member. Empty for other
// ids, when `declared` is null or when no such path is found. Bounded: a
// graph is searched a few times at most, and only the first branches of the
// path are described. Must run while the graph is alive.
std::vector<PathStep> FindWhyPath(const CollectedDefect& defect, const IR::Symbol* declared,
                                  std::string_view name);

}  // namespace Qor::Host
