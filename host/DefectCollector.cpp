/*
 * Gathers extension-reported defects into one list. Each defect is tagged with the extension and
 * graph opened by BeginFunction. EndFunction clears that state only for the matching extension,
 * and TakeDefects moves the list out.
 */
#include "host/DefectCollector.h"

#include <utility>

#include "cfg/cfg/CfgNode.h"

namespace Qor::Host {
namespace {

// Copies the view into owned text so the defect outlives the caller's buffer.
Utility::WideString Copy(const Qorx::WideStringView* view) {
    if (view == nullptr || view->data() == nullptr) {
        return {};
    }
    return Utility::WideString(*view);
}

}  // namespace

void DefectCollector::BeginFunction(Qorx::AnalysisExtension* extension, IR::Cfg* cfg) {
    openExtension_ = extension;
    openCfg_ = cfg;
}

void DefectCollector::EndFunction(Qorx::AnalysisExtension* extension) {
    // An end from a different extension leaves the open function in place.
    if (extension == openExtension_) {
        openExtension_ = nullptr;
        openCfg_ = nullptr;
    }
}

void DefectCollector::ReportDefect(IR::CfgNode* node, int defectId,
                                   const Qorx::WideStringView* message,
                                   const Qorx::WideStringView* codeEdits) {
    // The open function's graph wins. The node's own graph is used only when none is open, and
    // with neither the cfg is null.
    const IR::Cfg* cfg = openCfg_ != nullptr || node == nullptr ? openCfg_ : node->GetCfg();
    defects_.push_back(
        CollectedDefect{openExtension_, cfg, node, defectId, Copy(message), Copy(codeEdits)});
}

void DefectCollector::ReportFunctionDefect(int defectId, const Qorx::WideStringView* message,
                                           const Qorx::WideStringView* codeEdits) {
    ReportDefect(nullptr, defectId, message, codeEdits);
}

std::vector<CollectedDefect> DefectCollector::TakeDefects() {
    return std::exchange(defects_, {});
}

}  // namespace Qor::Host
