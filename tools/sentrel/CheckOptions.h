#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "tools/sentrel/ProjectConfig.h"

namespace llvm {
class Regex;
}  // namespace llvm

namespace Qor::Sentrel {

class LineFilter;

// The options of `sentrel check`, read and checked.
struct CheckOptions {
    enum class Format { Text, Sarif };

    std::optional<std::string> checks;  // --checks=LIST
    Format format = Format::Text;
    std::string output;  // --output=FILE; empty: standard output
    unsigned jobs = 1;
    std::shared_ptr<llvm::Regex> headerFilter;  // --header-filter; null: no headers
    bool systemHeaders = false;
    bool cUnits = false;                // --c-units: check units compiled as C too
    std::vector<std::string> settings;  // --setting texts, in order
    bool stats = false;
    bool quiet = false;
    bool paths = true;                         // --no-paths: findings without why-paths
    bool fix = false;                          // --fix: apply the findings' edits
    std::string baseline;                      // --baseline=FILE.sarif
    std::string sarifRoot;                     // absolute; default the current directory
    std::string irCache;                       // --ir-cache=DIR; empty: off (settings may name one)
    std::optional<std::uint64_t> irCacheSize;  // --ir-cache-size=SIZE; else the settings
    std::string plugin;                        // --plugin=PATH; empty: beside the executable
    std::vector<FrontEnd::CompileCommand> commands;
    // The .sentrel.yaml of each unit (parallel to `commands`), the files read,
    // and the Settings of the run's own configuration (ConfigFileOptions.h).
    std::vector<const ProjectConfig*> unitConfigs;
    std::shared_ptr<ProjectConfigs> projectConfigs;
    std::vector<ProjectConfig::Setting> configSettings;
    bool queryDriver = false;                      // --query-driver was given
    std::shared_ptr<const LineFilter> lineFilter;  // --line-filter, --diff; null: every line
    std::vector<std::string> notices;  // lines for standard error, e.g. a failed compiler query
};

enum class ParseOutcome { Run, Help, UsageError };

// Reads the arguments after "check". Help goes to `out`. On a usage error
// `error` holds a one-line reason. The compile commands are resolved here (a
// malformed database or a missing file is a usage error).
ParseOutcome ParseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options,
                               std::ostream& out, std::string& error);

}  // namespace Qor::Sentrel
