/*
 * Runs the type checker over one function. AnalyzeFunction calls the site's BeginFunction and
 * EndFunction around the work, collects the constructor members, passes each node to a
 * NodeTransfer in ascending topoId order, and, for a constructor, reports at the entry node the
 * members still left in the exit's member out-set. A scope guard empties the per-function sets on
 * every way out, so nothing is carried into the next function.
 */
#include "extensions/ombrix/types/TypesProfileXtension.h"

#include "cfg/cfg/Cfg.h"
#include "extensions/ombrix/ExtensionNames.h"
#include "extensions/ombrix/ProfileRuleMapping.h"
#include "extensions/ombrix/TopoOrder.h"
#include "extensions/ombrix/types/NodeTransfer.h"
#include "qorx/ExtensionSite.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {

Qorx::WideStringView TypesProfileXtension::GetName() const {
    return ExtensionNames::Types;
}

bool TypesProfileXtension::AnalyzeFunction(Qorx::AnnotationSource* /*annotations*/, IR::Cfg* cfg) {
    Qorx::ExtensionSite* site = GetSite();
    QOR_REQUIRE(site);
    site->BeginFunction(this, cfg);
    if (cfg != nullptr) {
        // The sets are emptied however the call ends.
        struct ClearOnExit {
            TypesProfileXtension& self;
            ~ClearOnExit() { self.ClearFunctionSets(); }
        } clearOnExit{*this};

        // Collected before the transfer is built, because the Entry node's member out-set comes
        // from these members. The guard above is destroyed after the transfer, so the sets are
        // still emptied if a visit throws.
        ctorMembers.Collect(*cfg);
        NodeTransfer transfer(*this, *cfg);
        for (IR::CfgNode* node : NodesInTopoOrder(*cfg)) {
            transfer.Visit(node);
        }
        if (CtorMembers::IsConstructor(*cfg)) {
            ReportUninitialisedMembers(*this, cfg->GetEntry(),
                                       transfer.GetMemberOut(cfg->GetExit()), ctorMembers);
        }
    }
    site->EndFunction(this);
    return false;
}

void TypesProfileXtension::GetRuleDefectIds(std::vector<int>& defectIds,
                                            const Qorx::WideStringView& ruleName,
                                            const Qorx::WideStringView& reserved) {
    ProfileRuleMapping(ruleName, reserved, TypesRuleVersions()).AppendDefectIds(defectIds);
}

void TypesProfileXtension::ClearFunctionSets() {
    ctorMembers.Clear();
    declarationNodes_ = DeclarationNodes();
    pendingLocalsOut_ = std::vector<PendingLocals>();
    uninitialisedMembersOut_ = std::vector<MemberSet>();
}

}  // namespace Qor::Ombrix
