// sentrel-demo: a small host for the plug-in. Loads libombrix.so (beside the
// executable's ../lib, or the path given as the only argument), registers its
// extensions and shows their names and rule mappings, runs them over the IR of
// a bundled example and prints the defects they report, shows the plug-in's
// defect catalogue, then withdraws the extensions again.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "host/DefectCatalogue.h"
#include "host/DefectCollector.h"
#include "host/FormalAnnotationSource.h"
#include "host/FunctionRunner.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "qorx/AnalysisExtension.h"
#include "tools/demo/DemoProgram.h"
#include "utility/WideString.h"

namespace {

using Qor::Utility::Utf16ToUtf8;

// The plug-in is looked for relative to the running executable, found through /proc/self/exe. For
// example, "/opt/x/bin/sentrel-demo" gives "/opt/x/bin/../lib/libombrix.so". If readlink fails,
// the bare library name is returned.
std::string DefaultPluginPath() {
    char buffer[PATH_MAX];
    // One byte is held back from the buffer, but the result is read with the returned length, so
    // no terminator is needed.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "libombrix.so";
    }
    std::string exe(buffer, static_cast<std::size_t>(length));
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir + "/../lib/libombrix.so";
}

// For example, {3, 7} gives "3 7", and an empty list gives an empty string.
std::string Join(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        text += (text.empty() ? "" : " ") + std::to_string(id);
    }
    return text;
}

void ShowExtensions(const Qor::Host::HostRegistry& registry) {
    std::printf("Registered extensions:\n");
    for (Qor::Qorx::AnalysisExtension* extension : registry.GetEnabledExtensions()) {
        std::printf("  %s\n", Utf16ToUtf8(extension->GetName()).c_str());
        // Only these two profiles are queried, and a profile with no rule ids prints no line.
        for (const char16_t* profile : {u"bounds", u"type"}) {
            std::vector<int> ids;
            extension->GetRuleDefectIds(ids, profile, {});
            if (!ids.empty()) {
                std::printf("    profile \"%s\": %s\n", Utf16ToUtf8(profile).c_str(),
                            Join(ids).c_str());
            }
        }
    }
}

// Runs the registered extensions over every function of the example and
// prints what they report, as "file:line:column: id message [extension]".
void CheckExample(const Qor::Host::HostRegistry& registry) {
    std::printf("Example (demo.cpp):\n%s\n", Qor::Demo::kDemoSource);
    Qor::Demo::DemoProgram program = Qor::Demo::BuildDemoProgram();
    Qor::Host::DefectCollector collector;
    // A new FormalAnnotationSource is made from each function's graph. The one collector gathers
    // the defects of all the functions, in the order they are reported.
    for (const auto& cfg : program.functions) {
        Qor::Host::FormalAnnotationSource annotations(*cfg);
        Qor::Host::RunExtensions(registry, collector, *cfg, &annotations);
    }
    const auto& defects = collector.GetDefects();
    std::printf("Defects reported (%zu):\n", defects.size());
    for (const Qor::Host::CollectedDefect& defect : defects) {
        // A defect may have no node, or a node without a location; it is then shown as "demo.cpp"
        // with no line or column.
        const Qor::IR::Location* location =
            defect.node != nullptr ? defect.node->GetLocation() : nullptr;
        std::string where = location != nullptr ? std::string(location->fileName) + ":" +
                                                      std::to_string(location->line) + ":" +
                                                      std::to_string(location->column)
                                                : std::string("demo.cpp");
        std::string extension =
            defect.extension != nullptr ? Utf16ToUtf8(defect.extension->GetName()) : "?";
        std::printf("  %s: %d %s [%s]\n", where.c_str(), defect.id,
                    Utf16ToUtf8(defect.message).c_str(), extension.c_str());
    }
}

void ShowCatalogue(const Qor::Host::PluginLibrary& plugin) {
    std::string error;
    auto catalogue = Qor::Host::ReadDefectCatalogue(plugin, error);
    if (!catalogue) {
        std::printf("Defect catalogue: %s\n", error.c_str());
        return;
    }
    std::printf("Defect catalogue (%zu defects):\n", catalogue->defects.size());
    for (const Qor::Host::DefectDefinition& defect : catalogue->defects) {
        // The name is padded to 27 columns. The help URL goes on its own indented line only when
        // it is not empty.
        std::printf("  %d %-27s %s%s%s\n", defect.id, defect.name.c_str(), defect.text.c_str(),
                    defect.helpUrl.empty() ? "" : "\n        ", defect.helpUrl.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A path given as the only argument replaces the default path.
    const std::string path = argc > 1 ? argv[1] : DefaultPluginPath();
    std::string error;
    std::unique_ptr<Qor::Host::PluginLibrary> plugin = Qor::Host::PluginLibrary::Load(path, error);
    if (!plugin) {
        std::fprintf(stderr, "sentrel-demo: %s\n", error.c_str());
        return 1;
    }
    Qor::Qorx::AnalysisContainer* module = plugin->GetAnalysisContainer();
    if (module == nullptr) {
        std::fprintf(stderr, "sentrel-demo: the plug-in could not create its module\n");
        return 1;
    }
    std::printf("Plug-in: %s\n\n", path.c_str());

    // The registry is declared after the plug-in, so it is destroyed before the plug-in.
    Qor::Host::HostRegistry registry;
    module->RegisterExtensions(registry);
    ShowExtensions(registry);
    std::printf("\n");
    CheckExample(registry);
    std::printf("\n");
    ShowCatalogue(*plugin);
    // Extensions are withdrawn while the plug-in is still loaded, because the plug-in is only
    // released when main returns.
    module->UnregisterExtensions(registry);
    return 0;
}
