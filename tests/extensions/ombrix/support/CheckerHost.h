#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/DefectCollector.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "qorx/ExtensionSite.h"
#include "utility/WideString.h"

namespace Qor::IR {
class Cfg;
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisContainer;
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix::Testing {

// One defect as a checker reported it.
struct Report {
    const IR::CfgNode* node = nullptr;
    int id = 0;
    Utility::WideString message;

    bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Report& report);

// The extensions' names as they give them.
inline constexpr std::u16string_view kTypesExtension = u"TypesProfileXtension";
inline constexpr std::u16string_view kBoundsExtension = u"BoundsProfileXtension";

// A host for checker tests: loads the built libombrix.so with dlopen, takes
// its module from GetAnalysisContainer, lets it register its extensions in a
// host registry, and runs them over functions, collecting every report. The
// library is unloaded (after UnregisterExtensions) when the host is destroyed.
class CheckerHost {
public:
    // Fails the current test (fatally) when the plug-in cannot be loaded.
    CheckerHost();
    CheckerHost(const CheckerHost&) = delete;
    CheckerHost& operator=(const CheckerHost&) = delete;
    ~CheckerHost();

    // Whether the plug-in was loaded and registered its extensions.
    bool IsReady() const { return module_ != nullptr; }

    // Runs every enabled extension over `cfg`, in registration order, and
    // returns what the extension named `extension` reported, in report order
    // (everything reported when `extension` is empty).
    std::vector<Report> Run(IR::Cfg& cfg, std::u16string_view extension = {});
    std::vector<Report> RunTypes(IR::Cfg& cfg) { return Run(cfg, kTypesExtension); }
    std::vector<Report> RunBounds(IR::Cfg& cfg) { return Run(cfg, kBoundsExtension); }

    // The site calls of the last Run: "Begin <name>", "End <name>", in order.
    const std::vector<std::string>& GetSiteCalls() const { return site_.calls; }
    // The registered extension of that name, or null.
    Qorx::AnalysisExtension* FindExtension(std::u16string_view name) const;

private:
    // Records BeginFunction and EndFunction and hands everything on to the
    // host's defect collector.
    class RecordingSite final : public Qorx::ExtensionSite {
    public:
        void BeginFunction(Qorx::AnalysisExtension* extension, IR::Cfg* cfg) override;
        void EndFunction(Qorx::AnalysisExtension* extension) override;
        void ReportDefect(IR::CfgNode* node, int defectId, const Qorx::WideStringView* message,
                          const Qorx::WideStringView* codeEdits) override;
        void ReportFunctionDefect(int defectId, const Qorx::WideStringView* message,
                                  const Qorx::WideStringView* codeEdits) override;

        Host::DefectCollector collector;
        std::vector<std::string> calls;
    };

    std::unique_ptr<Host::PluginLibrary> plugin_;
    Qorx::AnalysisContainer* module_ = nullptr;
    Host::HostRegistry registry_;
    RecordingSite site_;
};

}  // namespace Qor::Ombrix::Testing
