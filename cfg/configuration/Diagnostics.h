#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace Qor::Configuration {

// Where the IR library's own notices go: problems it passes over and keeps
// going (an invalid switch, a context without its closing ']', an unknown
// setting named on the command line, a setting declared twice, a malformed
// flag value, ...) and the format-error line of the binary reader. Nothing of
// the library writes such lines to standard output, which may carry a
// report. Each notice is one line of text without a line break.
//
// The default sink writes each notice as a line to standard error. A host that
// reports problems itself installs its own sink; an empty function restores
// the default. The sink is process-wide and not synchronised: install it
// before settings are used from several threads.
using DiagnosticSink = std::function<void(std::string_view line)>;

// Installs `sink` and returns the one it replaces (empty when it was the default).
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

// Passes one notice to the current sink.
void ReportDiagnostic(std::string_view line);

// Installs a sink for the lifetime of the object and puts the previous one back.
class ScopedDiagnosticSink {
public:
    explicit ScopedDiagnosticSink(DiagnosticSink sink)
        : previous_(SetDiagnosticSink(std::move(sink))) {}
    ~ScopedDiagnosticSink() { SetDiagnosticSink(std::move(previous_)); }
    ScopedDiagnosticSink(const ScopedDiagnosticSink&) = delete;
    ScopedDiagnosticSink& operator=(const ScopedDiagnosticSink&) = delete;

private:
    DiagnosticSink previous_;
};

}  // namespace Qor::Configuration
