#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Qor::FrontEnd {

// Counts of what the front end produced, for --stats and for the robustness
// checks. Plain data: one instance per translation unit, merged by the caller.
struct FrontEndStats {
    std::size_t translationUnits = 0;
    std::size_t functions = 0;    // graphs handed to the sink
    std::size_t nodes = 0;        // nodes of those graphs after finishing
    std::size_t expressions = 0;  // expressions made by the lowering
    // Constructs that had no lowering and became InexpressiblePrimitive, by
    // construct name (the Clang node class, or a short description).
    std::map<std::string, std::size_t> fallbacks;
    // In the definitions of templates that nothing instantiates: what waits for
    // an instantiation, by construct name (not counted among the fallbacks).
    std::map<std::string, std::size_t> templateFallbacks;
    // Types with no IR counterpart, lowered as built-ins of kind Unknown, by
    // Clang type class.
    std::map<std::string, std::size_t> approximatedTypes;
    // Functions whose lowering failed as a whole (an internal error of the IR)
    // and were skipped, by reason.
    std::map<std::string, std::size_t> skippedFunctions;

    std::size_t FallbackCount() const;
    std::size_t SkippedCount() const;
    void Merge(const FrontEndStats& other);
    // A multi-line report: one "name: value" per line, fallbacks sorted by name.
    std::string ToText() const;
};

}  // namespace Qor::FrontEnd
