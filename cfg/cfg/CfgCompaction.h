#pragma once

#include <cstddef>

namespace Qor::IR {

class Cfg;

// Removes the nodes not reachable from the entry and renumbers the rest in
// walk order: entry, exit and exception exit at 0, 1, 2, each call followed
// by its return and unwind nodes. Destroys the removed nodes; drops the
// predecessor lists and analysis caches. Returns the number removed.
// Iterative; linear in nodes plus edges.
std::size_t CompactCfg(Cfg& cfg);

}  // namespace Qor::IR
