#include "host/findings/Finding.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace Qor::Host {

std::vector<Finding> MergeFunctionFindings(const std::vector<std::vector<Finding>>& groups) {
    // For each distinct finding, the most times one function reported it.
    std::map<Finding, std::size_t> most;
    std::map<Finding, std::size_t> inGroup;
    for (const std::vector<Finding>& group : groups) {
        inGroup.clear();
        for (const Finding& finding : group) {
            std::size_t& count = inGroup[finding];
            count = finding.region.IsKnown() ? 1 : count + 1;
        }
        for (const auto& [finding, count] : inGroup) {
            std::size_t& best = most[finding];
            best = std::max(best, count);
        }
    }
    // One finding per place: the first in report order.
    std::set<std::tuple<std::string, std::uint64_t, std::uint64_t, SourceSpan, int>> places;
    std::vector<Finding> merged;
    for (const auto& [finding, count] : most) {
        if (finding.region.IsKnown() &&
            !places.emplace(finding.file, finding.line, finding.column, finding.region, finding.id)
                 .second) {
            continue;
        }
        merged.insert(merged.end(), count, finding);
    }
    return merged;
}

}  // namespace Qor::Host
