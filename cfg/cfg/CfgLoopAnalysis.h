#pragma once

// The analysis caches of a Cfg: depth-first order and loop nesting. Private to
// the graph component; dropped as a whole whenever the graph changes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgSuccessorLists.h"

namespace Qor::IR {

struct Cfg::LoopAnalysis {
    static constexpr std::uint32_t kNotReached = SuccessorLists::kNone;

    std::shared_ptr<const SuccessorLists> successors;  // the graph's, when the analysis ran

    // Depth-first order from the entry (successors in slot order, same graph only).
    std::vector<std::uint32_t> preorderOf;  // per node id; kNotReached when not reached
    std::vector<std::uint32_t> order;       // node ids in preorder
    std::vector<std::uint32_t> last;        // per preorder number: last descendant's number

    // Loop nesting, per node id.
    bool loopsComputed = false;
    std::vector<CfgNode*> loopParent;
    std::vector<bool> isLoopHead;
    std::vector<std::uint16_t> loopLevel;
    bool irreducible = false;
    bool anyLoopHead = false;

    // Recorded when the analysis ran with loop successors: per head (preorder
    // number) the members whose innermost loop it is (inner heads stand for
    // their loops). Whole bodies and exits are built from it when first asked.
    bool withLoopSuccessors = false;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> directMembers;
    std::map<std::uint64_t, std::set<CfgNode*>> loopBodies;  // by head id
    std::map<CfgNode*, std::vector<CfgNode*>> loopSuccessors;

    bool IsAncestor(std::uint32_t ancestor, std::uint32_t node) const {
        return ancestor <= node && node <= last[ancestor];
    }
};

}  // namespace Qor::IR
