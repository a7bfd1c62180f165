/*
 * Keeps one process-wide sink in a function-local static and routes every notice to it, writing to
 * standard error while the sink is empty.
 */
#include "cfg/configuration/Diagnostics.h"

#include <iostream>
#include <utility>

namespace Qor::Configuration {

namespace {
DiagnosticSink& CurrentSink() {
    static DiagnosticSink sink;
    return sink;
}
}  // namespace

// std::exchange hands back the previous sink, which ScopedDiagnosticSink uses to restore it.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

void ReportDiagnostic(std::string_view line) {
    const DiagnosticSink& sink = CurrentSink();
    if (sink) {
        sink(line);
    } else {
        std::cerr << line << '\n';
    }
}

}  // namespace Qor::Configuration
