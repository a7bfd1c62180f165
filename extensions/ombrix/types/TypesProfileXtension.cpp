#include "extensions/ombrix/types/TypesProfileXtension.h"

#include "extensions/ombrix/ExtensionNames.h"
#include "extensions/ombrix/ProfileRuleMapping.h"

namespace Qor::Ombrix {

Qorx::WideStringView TypesProfileXtension::GetName() const {
    return ExtensionNames::Types;
}

bool TypesProfileXtension::AnalyzeFunction(Qorx::AnnotationSource* /*annotations*/,
                                           IR::Cfg* /*cfg*/) {
    return false;
}

void TypesProfileXtension::GetRuleDefectIds(std::vector<int>& defectIds,
                                            const Qorx::WideStringView& ruleName,
                                            const Qorx::WideStringView& reserved) {
    ProfileRuleMapping(ruleName, reserved, TypesRuleVersions()).AppendDefectIds(defectIds);
}

}  // namespace Qor::Ombrix
