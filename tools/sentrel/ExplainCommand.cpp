/*
 * Handles `sentrel explain`: it parses the options, turns each positional name into a set of
 * defect ids and prints the built-in page of each id. A decimal id that has a built-in page is
 * taken directly. Any other name loads the checker plug-in once, then is tried as something its
 * rule names resolve and after that as a catalogue defect name. Collecting ids in a std::set
 * prints the pages in ascending id order, and each page only once however many names lead to it.
 */
#include "tools/sentrel/ExplainCommand.h"

#include <algorithm>
#include <memory>
#include <set>

#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/PluginHost.h"
#include "tools/sentrel/RulePages.h"
#include "tools/sentrel/SubcommandOptions.h"
#include "tools/sentrel/Subcommands.h"

namespace Qor::Sentrel {
namespace {

// Fewer than ten digits keeps the value at most 999999999, so the std::stoi calls below stay
// within int range. A sign, a space or empty text is not decimal.
bool IsDecimal(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int RunExplain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line({
        {"plugin", "", true, false, "checker plug-in (default: ../lib/libombrix.so)", "PATH"},
        {"help", "h", false, false, "show this help", ""},
    });
    const char* usage =
        "usage: sentrel explain RULE... [--plugin=PATH]\n"
        "\n"
        "Prints the documentation page of each rule. RULE is a defect id (26481),\n"
        "a symbolic name (NO_POINTER_ARITHMETIC), a rule tag (bounds.1), a profile\n"
        "(bounds, type) or \"const\".\n"
        "\n"
        "options:\n";
    // A set result means option parsing already ended the command (help shown or a usage error),
    // and that exit status is returned as is.
    if (std::optional<int> ended =
            ParseSubcommandOptions(line, "explain", usage, arguments, out, err)) {
        return *ended;
    }
    if (line.Positional().empty()) {
        err << "sentrel explain: name a rule\n" << usage;
        return kExitUsage;
    }

    std::set<int> ids;
    std::unique_ptr<PluginHost> host;
    for (const std::string& name : line.Positional()) {
        // A decimal id without a built-in page is not rejected here; it falls through to the
        // plug-in lookups like any other name.
        if (IsDecimal(name) && FindRulePage(std::stoi(name)) != nullptr) {
            ids.insert(std::stoi(name));
            continue;
        }
        // The plug-in is loaded at most once, and only when some name needs it, so "sentrel
        // explain 26481" works without a loadable plug-in.
        if (!host) {
            std::string error;
            host =
                PluginHost::Load(line.Value("plugin").value_or(PluginHost::DefaultPath()), error);
            if (!host) {
                err << "sentrel explain: " << error << "\n";
                return kExitUsage;
            }
        }
        if (std::optional<std::set<int>> resolved = host->GetRuleNames().Resolve(name)) {
            ids.insert(resolved->begin(), resolved->end());
            continue;
        }
        // The catalogue is searched only after Resolve declined the name, and the first defect
        // with exactly that name wins.
        const std::vector<Host::DefectDefinition>& defects = host->GetCatalogue().defects;
        const auto named =
            std::find_if(defects.begin(), defects.end(),
                         [&name](const auto& defect) { return defect.name == name; });
        if (named == defects.end()) {
            err << "sentrel explain: unknown rule '" << name
                << "' (see 'sentrel catalogue' for the rules)\n";
            return kExitUsage;
        }
        ids.insert(named->id);
    }

    int status = kExitSuccess;
    bool first = true;
    for (int id : ids) {
        const RulePage* page = FindRulePage(id);
        // A missing page sets exit status 1, but the loop goes on, so the other pages are still
        // printed.
        if (page == nullptr) {
            err << "sentrel explain: rule " << id << " has no page\n";
            status = kExitFailure;
            continue;
        }
        // The blank-line separator goes before every printed page but the first; ids without a
        // page do not count.
        out << (first ? "" : "\n") << page->markdown;
        first = false;
    }
    return status;
}

}  // namespace Qor::Sentrel
