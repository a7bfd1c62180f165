/*
 * Forwards one defect from a checker to its extension's site, with the message as a wide view and
 * an empty code-edit view. The process stops when no site is set.
 */
#include "extensions/ombrix/DefectReport.h"

#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionSite.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {

void ReportDefect(Qorx::AnalysisExtension& extension, IR::CfgNode* node, int defectId,
                  std::u16string_view message) {
    Qorx::ExtensionSite* site = extension.GetSite();
    QOR_REQUIRE(site);
    const Qorx::WideStringView text = message;
    const Qorx::WideStringView noCodeEdits;
    site->ReportDefect(node, defectId, &text, &noCodeEdits);
}

}  // namespace Qor::Ombrix
