#include "tools/sentrel/TextOutput.h"

#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {

void WriteTextFindings(std::ostream& out, const std::vector<Host::Finding>& findings,
                       const std::string& base, const std::vector<bool>& isError) {
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Host::Finding& finding = findings[i];
        out << RelativeTo(finding.file, base) << ':' << finding.line << ':' << finding.column
            << (i < isError.size() && isError[i] ? ": error: " : ": warning: ") << finding.message
            << " [" << finding.id << "]\n";
        if (!finding.spelling.file.empty()) {
            out << RelativeTo(finding.spelling.file, base) << ':' << finding.spelling.line << ':'
                << finding.spelling.column << ": note: " << kMacroSpellingNote << "\n";
        }
        for (const Host::PathStep& step : finding.path) {
            out << RelativeTo(step.point.file, base) << ':' << step.point.line << ':'
                << step.point.column << ": note: " << step.message << "\n";
        }
    }
}

}  // namespace Qor::Sentrel
