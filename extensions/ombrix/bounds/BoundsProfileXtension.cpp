/*
 * Runs the bounds checker over one function by walking every node's expressions in topoId order,
 * and answers rule-to-defect queries from the bounds table.
 */
#include "extensions/ombrix/bounds/BoundsProfileXtension.h"

#include "cfg/cfg/Cfg.h"
#include "extensions/ombrix/ExtensionNames.h"
#include "extensions/ombrix/ProfileRuleMapping.h"
#include "extensions/ombrix/TopoOrder.h"
#include "extensions/ombrix/bounds/BoundsWalk.h"
#include "qorx/ExtensionSite.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {

// No state beyond the host-owned words of the base.
static_assert(sizeof(BoundsProfileXtension) == sizeof(Qorx::AnalysisExtension));

Qorx::WideStringView BoundsProfileXtension::GetName() const {
    return ExtensionNames::Bounds;
}

bool BoundsProfileXtension::AnalyzeFunction(Qorx::AnnotationSource* /*annotations*/, IR::Cfg* cfg) {
    Qorx::ExtensionSite* site = GetSite();
    QOR_REQUIRE(site);
    // The function is opened on the site before the null check, so a null graph is still begun and
    // then answered with false.
    site->BeginFunction(this, cfg);
    if (cfg == nullptr) {
        return false;
    }
    // One walk serves the whole function, so its stack is reused across all expression trees.
    BoundsWalk walk(*this);
    for (IR::CfgNode* node : NodesInTopoOrder(*cfg)) {
        // A Call offers whatever its expressions hold now; GetFunction is not asked first.
        for (IR::Expression* expression : node->GetExpressions()) {
            walk.Check(node, expression);
        }
    }
    return false;
}

void BoundsProfileXtension::GetRuleDefectIds(std::vector<int>& defectIds,
                                             const Qorx::WideStringView& ruleName,
                                             const Qorx::WideStringView& reserved) {
    // The temporary mapping lives until the end of the full expression, and its table view points
    // at static storage.
    ProfileRuleMapping(ruleName, reserved, BoundsRuleVersions()).AppendDefectIds(defectIds);
}

}  // namespace Qor::Ombrix
