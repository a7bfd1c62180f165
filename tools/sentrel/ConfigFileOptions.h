#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/sentrel/CheckOptions.h"
#include "tools/sentrel/CommandLine.h"

namespace Qor::Sentrel {

// --config-file=FILE (one configuration for every unit instead of the nearest
// .sentrel.yaml) and --dump-config (print the effective configuration).
std::vector<CommandLine::OptionSpec> ConfigFileOptions();

// --dump-config: writes the effective configuration, command-line options
// applied, for each named file (or the current directory) to `out`. False
// with `error` for a malformed configuration.
bool DumpConfig(const CommandLine& line, const CheckOptions& options, std::ostream& out,
                std::string& error);

// Finds the configuration of every unit of `options.commands` and of the
// current directory (whose Settings and Baseline hold for the run; a
// --baseline on the command line wins). Unknown keys become notices. False
// with a one-line `error` for a malformed or unreadable file.
bool ReadProjectConfigs(const CommandLine& line, CheckOptions& options, std::string& error);

}  // namespace Qor::Sentrel
