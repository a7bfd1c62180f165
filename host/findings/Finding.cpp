#include "host/findings/Finding.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace Qor::Host {

namespace {

struct Counted {
    Finding* finding;
    std::size_t count;
};

bool Before(const Finding* a, const Finding* b) {
    return *a < *b;
}

// Whether each finding's point and id come strictly after the one before's:
// the findings are then in report order, and no two can merge.
bool AllApart(const std::vector<Finding>& findings) {
    for (std::size_t i = 1; i < findings.size(); ++i) {
        const Finding& a = findings[i - 1];
        const Finding& b = findings[i];
        if (std::tie(a.file, a.line, a.column, a.id) >= std::tie(b.file, b.line, b.column, b.id)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<Finding> MergeFunctionFindings(std::vector<std::vector<Finding>> groups) {
    if (groups.size() == 1 && AllApart(groups[0])) {
        return std::move(groups[0]);
    }
    // Sorted pointers rather than maps keyed by copies: a generated function
    // can report tens of thousands of findings.
    // Each group's distinct findings, with how many times the group reported each.
    std::vector<Counted> counted;
    std::vector<Finding*> sorted;
    for (std::vector<Finding>& group : groups) {
        sorted.clear();
        for (Finding& finding : group) {
            sorted.push_back(&finding);
        }
        if (!std::is_sorted(sorted.begin(), sorted.end(), Before)) {
            std::sort(sorted.begin(), sorted.end(), Before);
        }
        for (std::size_t i = 0; i < sorted.size();) {
            std::size_t end = i + 1;
            while (end < sorted.size() && *sorted[end] == *sorted[i]) {
                ++end;
            }
            counted.push_back({sorted[i], sorted[i]->region.IsKnown() ? 1 : end - i});
            i = end;
        }
    }
    // Skipped when the groups' findings are in order already (one group, or
    // functions reported in source order).
    auto before = [](const Counted& a, const Counted& b) { return Before(a.finding, b.finding); };
    if (!std::is_sorted(counted.begin(), counted.end(), before)) {
        std::stable_sort(counted.begin(), counted.end(), before);
    }
    // For each distinct finding the most times one function reported it, and
    // one finding per place (the first in report order). Findings at one
    // point and of one id are neighbours in report order, so the regions
    // already taken there are all that needs remembering. Each finding's last
    // copy is moved out of `groups`: the first at each point is always kept,
    // so `merged` holds the point compared against.
    std::vector<Finding> merged;
    std::vector<SourceSpan> taken;
    std::size_t point = 0;
    for (std::size_t i = 0; i < counted.size();) {
        Finding& finding = *counted[i].finding;
        std::size_t most = counted[i].count;
        std::size_t end = i + 1;
        while (end < counted.size() && *counted[end].finding == finding) {
            most = std::max(most, counted[end].count);
            ++end;
        }
        i = end;
        if (merged.empty() || merged[point].file != finding.file ||
            merged[point].line != finding.line || merged[point].column != finding.column ||
            merged[point].id != finding.id) {
            point = merged.size();
            taken.clear();
        }
        if (finding.region.IsKnown()) {
            if (std::find(taken.begin(), taken.end(), finding.region) != taken.end()) {
                continue;
            }
            taken.push_back(finding.region);
        }
        merged.insert(merged.end(), most - 1, finding);
        merged.push_back(std::move(finding));
    }
    return merged;
}

}  // namespace Qor::Host
