#pragma once

#include <vector>

#include "qorx/ExtensionSite.h"
#include "utility/WideString.h"

namespace Qor::IR {
class Cfg;
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Host {

// One defect as an extension reported it.
struct CollectedDefect {
    // The extension whose function was open (BeginFunction) when it reported;
    // null when none was.
    const Qorx::AnalysisExtension* extension = nullptr;
    // The function: the open one, else the reported node's graph; may be null.
    const IR::Cfg* cfg = nullptr;
    // The node (its location is the defect's); null for a function defect.
    const IR::CfgNode* node = nullptr;
    int id = 0;
    Utility::WideString message;
    Utility::WideString codeEdits;
};

// An extension site that keeps every defect reported to it, in order. One
// collector may serve all extensions of a host; reports are attributed to the
// extension and function of the last BeginFunction not yet ended.
class DefectCollector final : public Qorx::ExtensionSite {
public:
    void BeginFunction(Qorx::AnalysisExtension* extension, IR::Cfg* cfg) override;
    void EndFunction(Qorx::AnalysisExtension* extension) override;
    // A null view pointer, or a view with a null pointer, counts as empty text.
    void ReportDefect(IR::CfgNode* node, int defectId, const Qorx::WideStringView* message,
                      const Qorx::WideStringView* codeEdits) override;
    void ReportFunctionDefect(int defectId, const Qorx::WideStringView* message,
                              const Qorx::WideStringView* codeEdits) override;

    const std::vector<CollectedDefect>& GetDefects() const { return defects_; }
    // Hands over the defects collected so far and starts an empty list.
    std::vector<CollectedDefect> TakeDefects();

private:
    const Qorx::AnalysisExtension* openExtension_ = nullptr;
    const IR::Cfg* openCfg_ = nullptr;
    std::vector<CollectedDefect> defects_;
};

}  // namespace Qor::Host
