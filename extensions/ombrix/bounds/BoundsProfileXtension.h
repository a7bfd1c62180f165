#pragma once

#include <vector>

#include "qorx/QorXtension.h"

namespace Qor::Ombrix {

// The bounds checker (profile "bounds", defects 26481 to 26485). No state of
// its own beyond the host-owned words.
class BoundsProfileXtension : public Qorx::QorXtension {
public:
    BoundsProfileXtension() = default;
    ~BoundsProfileXtension() override = default;

    // "BoundsProfileXtension".
    Qorx::WideStringView GetName() const override;
    bool AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;
    // The defects of the bounds profile's rule-version table.
    void GetRuleDefectIds(std::vector<int>& defectIds, const Qorx::WideStringView& ruleName,
                          const Qorx::WideStringView& reserved) override;
};

}  // namespace Qor::Ombrix
