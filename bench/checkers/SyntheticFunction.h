#pragma once

#include <cstddef>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Bench {

// A finished, numbered function of about `nodeCount` nodes, made through the
// graph factories like a front end makes them. It repeats a block of
// ordinary statements over fresh locals:
//
//   int t;                        // declaration
//   t = a[i] + (int)d;            // assignment, dynamic index, C-style value cast
//   g(&t, p + 1);                 // call with address and pointer arithmetic
//   a[3] = static_cast<int>(t * 2);
//   if (t) { p[1] = t; q = reinterpret_cast<char*>(p); }
//   s.f = a[11];                  // member assignment, constant index out of range
//
// so both checkers find defects, carry locals from declaration to use and walk
// trees of several levels.
struct SyntheticFunction {
    Utility::RefPtr<IR::CfgManager> manager;
    Utility::RefPtr<IR::Cfg> cfg;
};
SyntheticFunction MakeSyntheticFunction(std::size_t nodeCount);

}  // namespace Qor::Bench
