#pragma once

#include <vector>

#include "qorx/QorXtension.h"

namespace Qor::Ombrix {

// The type-safety checker (profile "type", defects 26490 to 26495).
class TypesProfileXtension : public Qorx::QorXtension {
public:
    TypesProfileXtension() = default;
    ~TypesProfileXtension() override = default;

    // "TypesProfileXtension".
    Qorx::WideStringView GetName() const override;
    bool AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;
    // The defects of the type profile's rule-version table.
    void GetRuleDefectIds(std::vector<int>& defectIds, const Qorx::WideStringView& ruleName,
                          const Qorx::WideStringView& reserved) override;
};

}  // namespace Qor::Ombrix
