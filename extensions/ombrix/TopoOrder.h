#pragma once

#include <vector>

namespace Qor::IR {
class Cfg;
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Ombrix {

// A copy of the graph's node list sorted by ascending topoId. Nodes with equal
// topoId keep their order in the graph's list; null entries are left out.
// Linear in the node count when the topoIds are dense (as numbering makes
// them), n log n otherwise.
std::vector<IR::CfgNode*> NodesInTopoOrder(const IR::Cfg& cfg);

}  // namespace Qor::Ombrix
