/*
 * Orders a graph's nodes by topoId. It uses a counting sort when the ids are dense and a stable
 * comparison sort otherwise; both give the same stable order.
 */
#include "extensions/ombrix/TopoOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "cfg/cfg/Cfg.h"

namespace Qor::Ombrix {

namespace {

// Stable counting sort over topoIds no larger than `maxKey`.
std::vector<IR::CfgNode*> CountingSort(const std::vector<IR::CfgNode*>& nodes, std::size_t count,
                                       std::uint64_t maxKey) {
    // Slot k + 1 counts key k, so after the prefix sums start[k] is the first output position of
    // key k. For ids 2, 0, 2 the table becomes 0, 1, 1, 3 and the nodes land at positions 1, 0, 2.
    std::vector<std::size_t> start(static_cast<std::size_t>(maxKey) + 2, 0);
    for (IR::CfgNode* node : nodes) {
        if (node != nullptr) {
            ++start[static_cast<std::size_t>(node->GetTopoId()) + 1];
        }
    }
    for (std::size_t key = 1; key < start.size(); ++key) {
        start[key] += start[key - 1];
    }
    std::vector<IR::CfgNode*> sorted(count);
    for (IR::CfgNode* node : nodes) {
        if (node != nullptr) {
            sorted[start[static_cast<std::size_t>(node->GetTopoId())]++] = node;
        }
    }
    return sorted;
}

}  // namespace

std::vector<IR::CfgNode*> NodesInTopoOrder(const IR::Cfg& cfg) {
    const std::vector<IR::CfgNode*>& nodes = cfg.GetNodes();
    std::size_t count = 0;
    std::uint64_t maxKey = 0;
    for (IR::CfgNode* node : nodes) {
        if (node != nullptr) {
            ++count;
            maxKey = std::max(maxKey, node->GetTopoId());
        }
    }
    // Numbered graphs use 0 (unreached) and 1 .. count.
    if (maxKey <= 2 * static_cast<std::uint64_t>(count) + 16) {
        // The bound keeps the count table proportional to the node count, so one very large topoId
        // cannot force a huge allocation.
        return CountingSort(nodes, count, maxKey);
    }
    std::vector<std::pair<std::uint64_t, IR::CfgNode*>> keyed;
    keyed.reserve(count);
    for (IR::CfgNode* node : nodes) {
        if (node != nullptr) {
            keyed.emplace_back(node->GetTopoId(), node);
        }
    }
    // Stable, so nodes with equal ids keep their graph order just as in the counting sort.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IR::CfgNode*> sorted;
    sorted.reserve(count);
    for (const auto& entry : keyed) {
        sorted.push_back(entry.second);
    }
    return sorted;
}

}  // namespace Qor::Ombrix
