#pragma once

#include <cstdint>
#include <vector>

#include "qorx/QorxApi.h"

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Qorx {

class AnnotationSource;
class ExtensionSite;

// Base of every checker extension. The plug-in owns its extensions; a
// registry only refers to them.
//
// Three words follow the virtual-table pointer; they belong to the host and
// every extension constructor leaves them zero. The host sets the first to the
// extension's site before it makes any callback.
class QORX_API AnalysisExtension {
public:
    AnalysisExtension() noexcept = default;
    AnalysisExtension(const AnalysisExtension&) = delete;
    AnalysisExtension& operator=(const AnalysisExtension&) = delete;

    // The extension's name; the view stays valid while the library is loaded.
    virtual WideStringView GetName() const = 0;
    // Called once per function. True asks the host to run its path analysis
    // and to call CompleteFunction afterwards. The default does nothing and
    // answers false.
    virtual bool AnalyzeFunction(AnnotationSource* annotations, IR::Cfg* cfg);
    // Called after the path analysis of a function for which AnalyzeFunction
    // answered true. The default does nothing.
    virtual void CompleteFunction(AnnotationSource* annotations, IR::Cfg* cfg);
    // Appends to `defectIds` the defects that the profile or rule `ruleName`
    // stands for; what `defectIds` held before stays in front. `reserved` is
    // not read. The default appends nothing.
    virtual void GetRuleDefectIds(std::vector<int>& defectIds, const WideStringView& ruleName,
                                  const WideStringView& reserved);
    virtual ~AnalysisExtension();

    ExtensionSite* GetSite() const noexcept { return site_; }
    void SetSite(ExtensionSite* site) noexcept { site_ = site; }

    // Host-owned words.
    ExtensionSite* site_ = nullptr;
    std::uintptr_t hostData_[2] = {0, 0};
};

// The virtual-table pointer and the three host-owned words.
static_assert(sizeof(AnalysisExtension) == 4 * sizeof(void*));

}  // namespace Qor::Qorx
