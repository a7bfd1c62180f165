#include "extensions/ombrix/bounds/BoundsProfileXtension.h"

#include "extensions/ombrix/ExtensionNames.h"
#include "extensions/ombrix/ProfileRuleMapping.h"

namespace Qor::Ombrix {

// No state beyond the host-owned words of the base.
static_assert(sizeof(BoundsProfileXtension) == sizeof(Qorx::AnalysisExtension));

Qorx::WideStringView BoundsProfileXtension::GetName() const {
    return ExtensionNames::Bounds;
}

bool BoundsProfileXtension::AnalyzeFunction(Qorx::AnnotationSource* /*annotations*/,
                                            IR::Cfg* /*cfg*/) {
    return false;
}

void BoundsProfileXtension::GetRuleDefectIds(std::vector<int>& defectIds,
                                             const Qorx::WideStringView& ruleName,
                                             const Qorx::WideStringView& reserved) {
    ProfileRuleMapping(ruleName, reserved, BoundsRuleVersions()).AppendDefectIds(defectIds);
}

}  // namespace Qor::Ombrix
