/*
 * Wraps the loaded checker plug-in. Load builds the host step by step: library, module, catalogue
 * resource and parsed catalogue, extension registration, then rule names. Select decides which
 * registered extensions run and whether the const checker is created. Analyze feeds one IR::Cfg to
 * those choices under a mutex. The choices persist between calls, and they start empty, so Analyze
 * finds nothing until Select has chosen something.
 */
#include "tools/sentrel/PluginHost.h"

#include <unistd.h>

#include <climits>

#include "host/FormalAnnotationSource.h"
#include "host/Resources.h"
#include "host/paths/FoundationExtension.h"
#include "host/paths/PathDriver.h"
#include "qorx/AnalysisContainer.h"
#include "qorx/AnalysisExtension.h"
#include "qorx/QorXtension.h"
#include "qorx/ResourceFormat.h"
#include "utility/WideString.h"

namespace Qor::Sentrel {

std::string PluginHost::DefaultPath() {
    char buffer[PATH_MAX];
    // One byte of the buffer is held back; the returned length, not a terminator, bounds the
    // string.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "libombrix.so";
    }
    const std::string executable(buffer, static_cast<std::size_t>(length));
    // Everything from the last slash on is dropped. An executable at /opt/x/bin/sentrel gives
    // /opt/x/bin/../lib/ followed by the plug-in's file name.
    return executable.substr(0, executable.rfind('/')) + "/../lib/libombrix.so";
}

std::unique_ptr<PluginHost> PluginHost::Load(const std::string& path, std::string& error) {
    // The constructor is private, so new is used instead of make_unique.
    std::unique_ptr<PluginHost> host(new PluginHost());
    host->plugin_ = Host::PluginLibrary::Load(path, error);
    if (!host->plugin_) {
        error = "cannot load the checker plug-in: " + error;
        return nullptr;
    }
    host->module_ = host->plugin_->GetAnalysisContainer();
    if (host->module_ == nullptr) {
        error = path + ": the plug-in made no module";
        return nullptr;
    }
    namespace Format = Qorx::ResourceFormat;
    auto bytes = Host::FindResource(host->plugin_->GetHandle(), Format::kDefectDefsType,
                                    Format::kDefectDefsId, Format::kLanguageEnglishUnitedStates);
    std::optional<Host::DefectCatalogue> catalogue =
        Host::ReadDefectCatalogue(*host->plugin_, error);
    // Both lookups run before either is checked. A missing resource is reported as such; otherwise
    // the catalogue reader's error is kept.
    if (!bytes || !catalogue) {
        error = path + ": " + (bytes ? error : std::string("no defect catalogue"));
        return nullptr;
    }
    host->catalogueBytes_ = *bytes;
    host->catalogue_ = std::move(*catalogue);
    host->module_->RegisterExtensions(host->registry_);
    // Rule names are built from the enabled extensions, so they must come after
    // RegisterExtensions.
    host->names_ =
        std::make_unique<Host::RuleNames>(host->catalogue_, host->registry_.GetEnabledExtensions());
    return host;
}

PluginHost::~PluginHost() {
    // The const checker is released before the extensions are unregistered. plugin_ is declared
    // first, so it is destroyed last, after everything taken from it.
    constChecker_.reset();
    if (module_ != nullptr) {
        module_->UnregisterExtensions(registry_);
    }
}

bool PluginHost::Select(const std::set<int>& selected, std::string& error) {
    running_.clear();
    for (Qorx::AnalysisExtension* extension : registry_.GetEnabledExtensions()) {
        bool wanted = false;
        // An extension is kept when any rule id it reports under any profile is in `selected`.
        for (const std::string& profile : names_->GetProfiles()) {
            const Utility::WideString name = Utility::Utf8ToUtf16(profile);
            std::vector<int> ids;
            extension->GetRuleDefectIds(ids, Qorx::WideStringView(name), Qorx::WideStringView());
            for (int id : ids) {
                wanted = wanted || selected.count(id) != 0;
            }
        }
        if (wanted) {
            running_.push_back(extension);
        }
    }
    bool constWanted = false;
    for (int id : names_->GetConstIds()) {
        constWanted = constWanted || selected.count(id) != 0;
    }
    // The previous const checker is always dropped, so every Select that wants it creates a new
    // one.
    constChecker_.reset();
    if (constWanted) {
        constChecker_ = Host::CreateFoundationExtension(*plugin_, error);
        if (!constChecker_) {
            error = "the const checker cannot be had: " + error;
            return false;
        }
    }
    return true;
}

void PluginHost::Analyze(IR::Cfg& cfg, const Host::DefectFilter& filter,
                         std::vector<Host::Finding>& findings, Host::DropCounts& counts) {
    // The lock covers every extension and the const checker for this function. The collector is
    // local, so findings from different calls never mix.
    std::lock_guard<std::mutex> lock(mutex_);
    Host::DefectCollector collector;
    Host::FormalAnnotationSource annotations(cfg);
    for (Qorx::AnalysisExtension* extension : running_) {
        extension->SetSite(&collector);
        if (extension->AnalyzeFunction(&annotations, &cfg)) {
            extension->CompleteFunction(&annotations, &cfg);
        }
    }
    if (constChecker_) {
        Host::RunPathAnalysis(*constChecker_, cfg, collector, &annotations);
    }
    Host::FilterDefects(collector.GetDefects(), filter, findings, counts);
}

}  // namespace Qor::Sentrel
