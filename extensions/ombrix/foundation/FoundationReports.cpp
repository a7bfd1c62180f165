/*
 * Formats the checker's messages and hands them to the host as defects of the current function.
 * Each overload formats one or two wide arguments into its format string. All of them go through
 * Send, the only code here that talks to the site. Suggestions differ from plain defects only in
 * carrying code edits.
 */
#include "extensions/ombrix/foundation/FoundationReports.h"

#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionSite.h"
#include "qorx/Format.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {
namespace {

void Send(Qorx::AnalysisExtension& extension, int defectId, const Utility::WideString& message,
          const Utility::WideString& codeEdits) {
    Qorx::ExtensionSite* site = extension.GetSite();
    // Reporting without a site set stops the program here rather than dereferencing null.
    QOR_REQUIRE(site);
    const Qorx::WideStringView text = message;
    // Empty edits are passed as a default-constructed view rather than as a view over the string.
    const Qorx::WideStringView edits =
        codeEdits.empty() ? Qorx::WideStringView() : Qorx::WideStringView(codeEdits);
    // The site gets pointers to two local views, which last only until Send returns.
    site->ReportFunctionDefect(defectId, &text, &edits);
}

}  // namespace

Utility::WideString WidenName(std::string_view displayName) {
    return Qorx::Widen(displayName);
}

void ReportFunctionDefect(Qorx::AnalysisExtension& extension, int defectId, const char16_t* format,
                          const Utility::WideString& first) {
    // Plain defects pass an empty edit string, which Send turns into a default view.
    Send(extension, defectId, Qorx::Format(format, first.c_str()), {});
}

void ReportFunctionDefect(Qorx::AnalysisExtension& extension, int defectId, const char16_t* format,
                          const Utility::WideString& first, const Utility::WideString& second) {
    Send(extension, defectId, Qorx::Format(format, first.c_str(), second.c_str()), {});
}

void ReportSuggestion(Qorx::AnalysisExtension& extension, int defectId,
                      const Utility::WideString& codeEdits, const char16_t* format,
                      const Utility::WideString& first) {
    Send(extension, defectId, Qorx::Format(format, first.c_str()), codeEdits);
}

void ReportSuggestion(Qorx::AnalysisExtension& extension, int defectId,
                      const Utility::WideString& codeEdits, const char16_t* format,
                      const Utility::WideString& first, const Utility::WideString& second) {
    Send(extension, defectId, Qorx::Format(format, first.c_str(), second.c_str()), codeEdits);
}

}  // namespace Qor::Ombrix
