#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "host/DefectCollector.h"
#include "host/findings/Finding.h"

namespace Qor::Host {

// What the host keeps of the defects the extensions report for one function.
struct DefectFilter {
    // The defects to report; null reports every id.
    const std::set<int>* selected = nullptr;
    // Whether findings in this file are reported (the main file, headers the
    // user asked for); null reports every file.
    std::function<bool(std::string_view file)> isReportedFile;
};

// Why defects were dropped, counted.
struct DropCounts {
    std::size_t notSelected = 0;
    std::size_t compilerGenerated = 0;  // at a node that only generated code made
    std::size_t outsideUserCode = 0;    // no location, or a file not reported
    std::size_t suppressed = 0;         // by the suppression in force at the node
    void Add(const DropCounts& other);
};

// Turns the defects of one function into findings, dropping those the filter
// does not report, those at compiler-generated nodes, those without a source
// location or outside the reported files, and those whose node's suppression
// holds their id. A function defect (no node) takes the location and
// suppression of the function's entry node. Must run while the defects' graphs
// are alive. Appends to `findings`.
void FilterDefects(const std::vector<CollectedDefect>& defects, const DefectFilter& filter,
                   std::vector<Finding>& findings, DropCounts& counts);

}  // namespace Qor::Host
