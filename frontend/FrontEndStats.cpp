/*
 * Adds up, merges and prints the counters of FrontEndStats. Merge adds each scalar counter and
 * adds the map entries name by name. ToText writes the totals and each map's entries, using Sum
 * for the total of a map.
 */
#include "frontend/FrontEndStats.h"

#include <sstream>

namespace Qor::FrontEnd {

namespace {
// The total of every count in the map, or 0 for an empty map.
std::size_t Sum(const std::map<std::string, std::size_t>& counts) {
    std::size_t total = 0;
    for (const auto& [name, count] : counts) {
        total += count;
    }
    return total;
}
}  // namespace

std::size_t FrontEndStats::FallbackCount() const {
    return Sum(fallbacks);
}

std::size_t FrontEndStats::SkippedCount() const {
    return Sum(skippedFunctions);
}

void FrontEndStats::Merge(const FrontEndStats& other) {
    translationUnits += other.translationUnits;
    functions += other.functions;
    nodes += other.nodes;
    expressions += other.expressions;
    for (const auto& [name, count] : other.fallbacks) {
        // operator[] inserts a missing name with count 0 before adding, so the merged map holds
        // the names of both maps.
        fallbacks[name] += count;
    }
    for (const auto& [name, count] : other.templateFallbacks) {
        templateFallbacks[name] += count;
    }
    for (const auto& [name, count] : other.approximatedTypes) {
        approximatedTypes[name] += count;
    }
    for (const auto& [name, count] : other.skippedFunctions) {
        skippedFunctions[name] += count;
    }
}

std::string FrontEndStats::ToText() const {
    std::ostringstream out;
    out << "translation units: " << translationUnits << "\n";
    out << "functions: " << functions << "\n";
    out << "nodes: " << nodes << "\n";
    out << "expressions: " << expressions << "\n";
    out << "fallbacks: " << FallbackCount();
    // With no expressions the percentage is left out, which avoids dividing by zero. For example,
    // 3 fallbacks out of 200 expressions print "(1.5% of expressions)".
    if (expressions != 0) {
        out << " ("
            << (100.0 * static_cast<double>(FallbackCount()) / static_cast<double>(expressions))
            << "% of expressions)";
    }
    out << "\n";
    // The fallbacks line is always written, while the sections below appear only when their map is
    // non-empty. std::map keeps the names sorted.
    for (const auto& [name, count] : fallbacks) {
        out << "  " << name << ": " << count << "\n";
    }
    if (!templateFallbacks.empty()) {
        // Template fallbacks get their own total because FallbackCount does not include them.
        out << "waiting for instantiation: " << Sum(templateFallbacks) << "\n";
        for (const auto& [name, count] : templateFallbacks) {
            out << "  " << name << ": " << count << "\n";
        }
    }
    if (!approximatedTypes.empty()) {
        out << "approximated types: " << Sum(approximatedTypes) << "\n";
        for (const auto& [name, count] : approximatedTypes) {
            out << "  " << name << ": " << count << "\n";
        }
    }
    if (!skippedFunctions.empty()) {
        out << "skipped functions: " << SkippedCount() << "\n";
        for (const auto& [name, count] : skippedFunctions) {
            out << "  " << name << ": " << count << "\n";
        }
    }
    return out.str();
}

}  // namespace Qor::FrontEnd
