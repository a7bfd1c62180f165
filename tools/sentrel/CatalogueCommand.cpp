/*
 * Runs `sentrel catalogue`. It parses and validates the arguments, prints help, loads the plug-in,
 * and then either copies the catalogue bytes unchanged or lists each defect with its tag and help
 * address. Help is handled before the plug-in is loaded, so it works even when no plug-in can be
 * found.
 */
#include "tools/sentrel/CatalogueCommand.h"

#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/PluginHost.h"
#include "tools/sentrel/Subcommands.h"

namespace Qor::Sentrel {

int RunCatalogue(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line({
        {"xml", "", false, false, "print the embedded catalogue document as it is", ""},
        {"plugin", "", true, false, "checker plug-in (default: ../lib/libombrix.so)", "PATH"},
        {"help", "h", false, false, "show this help", ""},
    });
    const char* usage = "usage: sentrel catalogue [--xml] [--plugin=PATH]\n";
    // Positional arguments and compiler flags parse without setting Error(), so an empty error
    // here means files were given.
    if (!line.Parse(arguments) || !line.Positional().empty() || line.HasCompilerFlags()) {
        err << "sentrel catalogue: "
            << (line.Error().empty() ? std::string("takes no files") : line.Error()) << "\n"
            << usage;
        return kExitUsage;
    }
    if (line.Has("help")) {
        out << usage << line.OptionHelp();
        return kExitSuccess;
    }
    std::string error;
    // The --plugin value, when given, takes the place of the default path.
    std::unique_ptr<PluginHost> host =
        PluginHost::Load(line.Value("plugin").value_or(PluginHost::DefaultPath()), error);
    if (!host) {
        err << "sentrel catalogue: " << error << "\n";
        return kExitUsage;
    }
    if (line.Has("xml")) {
        const std::span<const std::byte> bytes = host->GetCatalogueBytes();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // The stream state is checked after the write, so a failed write ends with the usage exit
        // code.
        return out ? kExitSuccess : kExitUsage;
    }
    const Host::RuleNames& names = host->GetRuleNames();
    for (const Host::DefectDefinition& defect : host->GetCatalogue().defects) {
        const std::string tag = names.GetTag(defect.id);
        out << defect.id << "  " << defect.name;
        // The tag wins over the const marker: a defect that has a tag and is also a const id shows
        // only the tag.
        if (!tag.empty()) {
            out << "  [" << tag << "]";
        } else if (names.GetConstIds().count(defect.id) != 0) {
            out << "  [const]";
        }
        out << "\n    " << defect.text << "\n";
        if (!defect.helpUrl.empty()) {
            out << "    " << defect.helpUrl << "\n";
        }
    }
    return kExitSuccess;
}

}  // namespace Qor::Sentrel
