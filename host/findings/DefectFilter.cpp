#include "host/findings/DefectFilter.h"

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/suppress/Suppression.h"
#include "utility/WideString.h"

namespace Qor::Host {

void DropCounts::Add(const DropCounts& other) {
    notSelected += other.notSelected;
    compilerGenerated += other.compilerGenerated;
    outsideUserCode += other.outsideUserCode;
    suppressed += other.suppressed;
}

void FilterDefects(const std::vector<CollectedDefect>& defects, const DefectFilter& filter,
                   std::vector<Finding>& findings, DropCounts& counts) {
    for (const CollectedDefect& defect : defects) {
        if (filter.selected != nullptr && filter.selected->count(defect.id) == 0) {
            ++counts.notSelected;
            continue;
        }
        const IR::CfgNode* node = defect.node;
        if (node == nullptr && defect.cfg != nullptr) {
            node = defect.cfg->GetEntry();
        }
        if (node != nullptr && node->IsCompilerGenerated()) {
            ++counts.compilerGenerated;
            continue;
        }
        const IR::Location* location = node != nullptr ? node->GetLocation() : nullptr;
        if (location == nullptr || location->fileName.empty() ||
            (filter.isReportedFile && !filter.isReportedFile(location->fileName))) {
            ++counts.outsideUserCode;
            continue;
        }
        const IR::Suppression* suppression = node->GetSuppression();
        if (suppression != nullptr && defect.id >= 0 &&
            suppression->IsSuppressed(static_cast<std::uint32_t>(defect.id))) {
            ++counts.suppressed;
            continue;
        }
        findings.push_back(Finding{std::string(location->fileName), location->line,
                                   location->column, defect.id,
                                   Utility::Utf16ToUtf8(defect.message),
                                   Utility::Utf16ToUtf8(defect.codeEdits)});
    }
}

}  // namespace Qor::Host
