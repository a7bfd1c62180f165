/*
 * Sets up the checker and holds its smaller callbacks. They share the per-function state that
 * AnalyzeFunction resets. BeginPaths prepares alias sets, EndPath records that a path completed,
 * VisitExpression marks assignment targets, and MayGoOn closes the function when the host asks to
 * stop.
 */
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"

#include "cfg/expr/Expression.h"
#include "extensions/ombrix/ExtensionNames.h"
#include "qorx/ExtensionSite.h"
#include "qorx/PathOutcome.h"
#include "qorx/PathState.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {

FoundationProfileXtension::FoundationProfileXtension() : pendingTargets(kPendingTargetBuckets) {
    pendingTargets.max_load_factor(1.0F);
}

FoundationProfileXtension::~FoundationProfileXtension() = default;

Qorx::WideStringView FoundationProfileXtension::GetName() const {
    return ExtensionNames::Foundation;
}

Qorx::PathsResult FoundationProfileXtension::BeginPaths(Qorx::HostWord, Qorx::PathState* state) {
    for (TrackedParam& param : trackedParams) {
        // A set that is already filled is kept by later calls.
        if (param.aliasSet.empty()) {
            param.aliasSet = BuildAliasSet(state, param.path);
        }
    }
    return {};
}

void FoundationProfileXtension::EndPath(Qorx::HostWord, Qorx::PathOutcome* outcome) {
    if (outcome != nullptr && outcome->GetStatus() <= 2) {
        pathCompleted = true;
    }
}

void FoundationProfileXtension::VisitExpression(Qorx::HostWord, IR::Expression* expression) {
    if (expression == nullptr || expression->GetKind() != IR::Operator::Assign) {
        return;
    }
    // The assignment is first removed from the set, in case it was recorded as a target. Its left
    // operand is then skipped by TransferUse and TransferExpression until TransferExpression
    // reaches this assignment and erases it.
    pendingTargets.erase(expression);
    if (expression->GetChildCount() > 0 && expression->GetChild(0) != nullptr) {
        pendingTargets.insert(expression->GetChild(0));
    }
}

bool FoundationProfileXtension::MayGoOn(IR::CfgNode* node, Qorx::HostWord first,
                                        Qorx::HostWord second, Qorx::PathState* state) {
    if (state != nullptr && state->ShouldStop(node, first, second)) {
        Qorx::ExtensionSite* site = GetSite();
        QOR_REQUIRE(site);
        // After EndFunction, every transfer callback that calls this returns without marking uses.
        site->EndFunction(this);
        return false;
    }
    return true;
}

}  // namespace Qor::Ombrix
