#pragma once

#include <cstdint>
#include <set>

#include "qorx/PathExpr.h"

namespace Qor::Ombrix {

// A pointer parameter under const inference for the current function.
struct TrackedParam {
    // The parameter variable itself.
    Qorx::PathExpr path;
    // The object it points to.
    Qorx::PathExpr derefPath;
    // Its index in the graph's formal list (`this` counts where the list holds it).
    std::uint64_t parameterIndex = 0;
    // UseKind bits seen so far.
    std::uint32_t uses = 0;
    // The host's abstract locations that `path` may alias; filled by BeginPaths.
    std::set<std::uint64_t> aliasSet;
};

}  // namespace Qor::Ombrix
