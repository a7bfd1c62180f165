#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sentrel/CommandLine.h"

namespace Qor::Sentrel {

// Parses the arguments of a subcommand that takes no compiler flags into
// `line`, which must declare a "help" option. Returns the exit code when
// parsing already ends the run: a usage error (named after `name`, followed
// by `usage`, on `err`) gives kExitUsage, --help (the usage and the option
// list on `out`) gives kExitSuccess. Returns nothing when the subcommand
// goes on.
std::optional<int> ParseSubcommandOptions(CommandLine& line, std::string_view name,
                                          std::string_view usage,
                                          const std::vector<std::string>& arguments,
                                          std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
