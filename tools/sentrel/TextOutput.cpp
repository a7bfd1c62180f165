#include "tools/sentrel/TextOutput.h"

#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {

void WriteTextFindings(std::ostream& out, const std::vector<Host::Finding>& findings,
                       const std::string& base) {
    for (const Host::Finding& finding : findings) {
        out << RelativeTo(finding.file, base) << ':' << finding.line << ':' << finding.column
            << ": warning: " << finding.message << " [" << finding.id << "]\n";
    }
}

}  // namespace Qor::Sentrel
