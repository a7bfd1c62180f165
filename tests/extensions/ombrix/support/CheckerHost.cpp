/*
 * Loads the ombrix plug-in, lets its module register extensions in a host registry, and runs them
 * over test functions. Every site callback passes through RecordingSite, which logs begin and end
 * calls by extension name and hands defects to a DefectCollector. Run then drains that collector
 * and keeps only the chosen extension's reports. The registry and site persist across runs, so Run
 * first empties both the call log and the collector.
 */
#include "tests/extensions/ombrix/support/CheckerHost.h"

#include <gtest/gtest.h>

#include "cfg/cfg/CfgNode.h"
#include "host/FormalAnnotationSource.h"
#include "host/FunctionRunner.h"
#include "qorx/AnalysisContainer.h"
#include "qorx/AnalysisExtension.h"

namespace Qor::Ombrix::Testing {

// Lets gtest print mismatching Reports; a function-level report without a node prints "(none)"
// instead of a node id.
std::ostream& operator<<(std::ostream& out, const Report& report) {
    out << report.id << " at node ";
    if (report.node == nullptr) {
        out << "(none)";
    } else {
        out << report.node->GetId() << " (topoId " << report.node->GetTopoId() << ")";
    }
    return out << ": \"" << Utility::Utf16ToUtf8(report.message) << "\"";
}

CheckerHost::CheckerHost() {
    std::string error;
    plugin_ = Host::PluginLibrary::Load(OMBRIX_PATH, error);
    // ADD_FAILURE does not stop the test, so construction returns with module_ still null and
    // IsReady false.
    if (!plugin_) {
        ADD_FAILURE() << "cannot load " << OMBRIX_PATH << ": " << error;
        return;
    }
    module_ = plugin_->GetAnalysisContainer();
    if (module_ == nullptr) {
        ADD_FAILURE() << "GetAnalysisContainer gave no module";
        return;
    }
    module_->RegisterExtensions(registry_);
}

CheckerHost::~CheckerHost() {
    // Unregisters only what was registered. plugin_ is declared first, so it is destroyed last,
    // after the body and the other members.
    if (module_ != nullptr) {
        module_->UnregisterExtensions(registry_);
    }
}

Qorx::AnalysisExtension* CheckerHost::FindExtension(std::u16string_view name) const {
    // Linear search by exact name; the first match wins.
    for (Qorx::AnalysisExtension* extension : registry_.GetExtensions()) {
        if (extension->GetName() == name) {
            return extension;
        }
    }
    return nullptr;
}

std::vector<Report> CheckerHost::Run(IR::Cfg& cfg, std::u16string_view extension) {
    site_.calls.clear();
    // Drains and drops anything left in the collector, so earlier defects cannot show up in this
    // run.
    site_.collector.TakeDefects();
    const Qorx::AnalysisExtension* wanted = nullptr;
    if (!extension.empty()) {
        wanted = FindExtension(extension);
        EXPECT_NE(wanted, nullptr) << "no extension " << Utility::Utf16ToUtf8(extension);
    }
    Host::FormalAnnotationSource annotations(cfg);
    Host::RunExtensions(registry_, site_, cfg, &annotations);
    std::vector<Report> reports;
    for (const Host::CollectedDefect& defect : site_.collector.TakeDefects()) {
        // Matching is by extension pointer, so an empty name keeps every defect in report order.
        if (extension.empty() || defect.extension == wanted) {
            reports.push_back(Report{defect.node, defect.id, defect.message});
        }
    }
    return reports;
}

void CheckerHost::RecordingSite::BeginFunction(Qorx::AnalysisExtension* extension, IR::Cfg* cfg) {
    calls.push_back("Begin " + Utility::Utf16ToUtf8(extension->GetName()));
    collector.BeginFunction(extension, cfg);
}

void CheckerHost::RecordingSite::EndFunction(Qorx::AnalysisExtension* extension) {
    calls.push_back("End " + Utility::Utf16ToUtf8(extension->GetName()));
    collector.EndFunction(extension);
}

void CheckerHost::RecordingSite::ReportDefect(IR::CfgNode* node, int defectId,
                                              const Qorx::WideStringView* message,
                                              const Qorx::WideStringView* codeEdits) {
    // Every checker report carries the empty code-edit view.
    EXPECT_NE(codeEdits, nullptr);
    if (codeEdits != nullptr) {
        EXPECT_EQ(codeEdits->data(), nullptr);
        EXPECT_EQ(codeEdits->size(), 0u);
    }
    collector.ReportDefect(node, defectId, message, codeEdits);
}

void CheckerHost::RecordingSite::ReportFunctionDefect(int defectId,
                                                      const Qorx::WideStringView* message,
                                                      const Qorx::WideStringView* codeEdits) {
    // Not recorded in calls, and codeEdits is passed on unchecked.
    collector.ReportFunctionDefect(defectId, message, codeEdits);
}

}  // namespace Qor::Ombrix::Testing
