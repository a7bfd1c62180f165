#pragma once

#include <vector>

#include "extensions/ombrix/types/UninitialisedLocals.h"
#include "extensions/ombrix/types/UninitialisedMembers.h"
#include "qorx/QorXtension.h"

namespace Qor::Ombrix {

// The type-safety checker (profile "type", defects 26490 to 26495): unsafe
// casts, locals not initialised right after their declaration, and members a
// constructor leaves uninitialised. One forward pass per function over the
// nodes in topoId order.
//
// The per-function sets below live for one AnalyzeFunction call only: they
// are empty between calls (also when a call ends by an exception). An object
// serves one function at a time.
class TypesProfileXtension : public Qorx::QorXtension {
public:
    TypesProfileXtension() = default;
    ~TypesProfileXtension() override = default;

    // "TypesProfileXtension".
    Qorx::WideStringView GetName() const override;
    // Opens the function on the site, collects the constructor's members,
    // visits every node once in ascending topoId order (reporting casts and
    // uninitialised locals as it goes), reports the members left
    // uninitialised at the exit of a constructor, empties its sets and calls
    // EndFunction. Answers false. The site must be set.
    bool AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;
    // The defects of the type profile's rule-version table.
    void GetRuleDefectIds(std::vector<int>& defectIds, const Qorx::WideStringView& ruleName,
                          const Qorx::WideStringView& reserved) override;

private:
    friend class NodeTransfer;

    // Releases every per-function set.
    void ClearFunctionSets();

    // The fields the constructor under analysis must initialise.
    CtorMembers ctorMembers;
    // The Declaration node of each local seen.
    DeclarationNodes declarationNodes_;
    // Per node (by id): the locals declared and not yet initialised after it.
    std::vector<PendingLocals> pendingLocalsOut_;
    // Per node (by id): the constructor members not yet initialised after it.
    std::vector<MemberSet> uninitialisedMembersOut_;
};

}  // namespace Qor::Ombrix
