#include "host/findings/Finding.h"

#include <algorithm>
#include <map>

namespace Qor::Host {

std::vector<Finding> MergeFunctionFindings(const std::vector<std::vector<Finding>>& groups) {
    // For each distinct finding, the most times one function reported it.
    std::map<Finding, std::size_t> most;
    std::map<Finding, std::size_t> inGroup;
    for (const std::vector<Finding>& group : groups) {
        inGroup.clear();
        for (const Finding& finding : group) {
            ++inGroup[finding];
        }
        for (const auto& [finding, count] : inGroup) {
            std::size_t& best = most[finding];
            best = std::max(best, count);
        }
    }
    std::vector<Finding> merged;
    for (const auto& [finding, count] : most) {
        merged.insert(merged.end(), count, finding);
    }
    return merged;
}

}  // namespace Qor::Host
