/*
 * Handles the options of a subcommand: a parse error or compiler flags print the error and usage
 * and give kExitUsage, --help prints usage and options and gives kExitSuccess.
 */
#include "tools/sentrel/SubcommandOptions.h"

#include "tools/sentrel/Subcommands.h"

namespace Qor::Sentrel {

std::optional<int> ParseSubcommandOptions(CommandLine& line, std::string_view name,
                                          std::string_view usage,
                                          const std::vector<std::string>& arguments,
                                          std::ostream& out, std::ostream& err) {
    if (!line.Parse(arguments) || line.HasCompilerFlags()) {
        // An empty Error() means parsing succeeded, so the failure was compiler flags.
        err << "sentrel " << name << ": "
            << (line.Error().empty() ? std::string("takes no compiler flags") : line.Error())
            << "\n"
            << usage;
        return kExitUsage;
    }
    if (line.Has("help")) {
        out << usage << line.OptionHelp();
        return kExitSuccess;
    }
    return std::nullopt;
}

}  // namespace Qor::Sentrel
