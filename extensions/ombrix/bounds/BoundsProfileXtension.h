#pragma once

#include <vector>

#include "qorx/QorXtension.h"

namespace Qor::Ombrix {

// The bounds checker (profile "bounds", defects 26481 to 26485). No state of
// its own beyond the host-owned words: every call works on locals only.
class BoundsProfileXtension : public Qorx::QorXtension {
public:
    BoundsProfileXtension() = default;
    ~BoundsProfileXtension() override = default;

    // "BoundsProfileXtension".
    Qorx::WideStringView GetName() const override;
    // Opens the function on the site, then checks every expression of every
    // node in ascending topoId order (each node's expressions in stored order)
    // and reports at the node holding the expression. Answers false; does not
    // call EndFunction. The site must be set.
    bool AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;
    // The defects of the bounds profile's rule-version table.
    void GetRuleDefectIds(std::vector<int>& defectIds, const Qorx::WideStringView& ruleName,
                          const Qorx::WideStringView& reserved) override;
};

}  // namespace Qor::Ombrix
