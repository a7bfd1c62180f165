#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/DefectCatalogue.h"
#include "host/DefectCollector.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "host/findings/DefectFilter.h"
#include "host/findings/RuleNames.h"

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Qorx {
class QorXtension;
}  // namespace Qor::Qorx

namespace Qor::Sentrel {

// The checker plug-in as the command drives it: loaded, its module's
// extensions registered (GetAnalysisContainer, RegisterExtensions), its
// catalogue read; every analysed function goes through AnalyzeFunction of the
// wanted extensions; the destructor unregisters the extensions
// (UnregisterExtensions) and unloads the plug-in.
//
// The plug-in's extensions serve one function at a time, so Analyze calls are
// serialised; lowering, the costly part, runs in parallel outside.
class PluginHost {
public:
    // Loads the plug-in at `path`. Null with a one-line `error` when it cannot
    // be loaded, has no module, or carries no readable catalogue.
    static std::unique_ptr<PluginHost> Load(const std::string& path, std::string& error);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // The plug-in beside the executable (../lib/libombrix.so), as installed.
    static std::string DefaultPath();

    const Host::DefectCatalogue& GetCatalogue() const { return catalogue_; }
    // The catalogue document's bytes as the plug-in holds them.
    std::span<const std::byte> GetCatalogueBytes() const { return catalogueBytes_; }
    const Host::RuleNames& GetRuleNames() const { return *names_; }

    // Chooses the extensions that run: the registered ones that stand for at
    // least one of `selected`, and the const and annotation checker (through
    // the host's path analysis) when one of its defects is selected. False with
    // `error` when that checker is wanted but cannot be had.
    bool Select(const std::set<int>& selected, std::string& error);

    // Runs the chosen extensions over one finished function and appends what
    // `filter` keeps. Thread-safe.
    void Analyze(IR::Cfg& cfg, const Host::DefectFilter& filter,
                 std::vector<Host::Finding>& findings, Host::DropCounts& counts);

private:
    PluginHost() = default;

    std::unique_ptr<Host::PluginLibrary> plugin_;
    Qorx::AnalysisContainer* module_ = nullptr;
    Host::HostRegistry registry_;
    Host::DefectCatalogue catalogue_;
    std::span<const std::byte> catalogueBytes_;
    std::unique_ptr<Host::RuleNames> names_;
    std::vector<Qorx::AnalysisExtension*> running_;
    std::unique_ptr<Qorx::QorXtension> constChecker_;
    std::mutex mutex_;
};

}  // namespace Qor::Sentrel
