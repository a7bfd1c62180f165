/*
 * Connects --config-file and --dump-config to ProjectConfigs. MakeConfigs builds the lookup, with
 * the fixed file, if given, as an absolute normalised path. DumpConfig prints the configuration
 * found for each path, with command-line overrides applied to a copy. ReadProjectConfigs stores
 * one configuration per unit in CheckOptions, in the order of options.commands, together with the
 * current directory's settings and baseline.
 */
#include "tools/sentrel/ConfigFileOptions.h"

#include <filesystem>

#include "tools/sentrel/ProjectConfig.h"
#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {
namespace {

std::shared_ptr<ProjectConfigs> MakeConfigs(const CommandLine& line) {
    // An absent --config-file gives an empty string. A given one is made absolute against the
    // current directory and normalised, so "./a/../c.yaml" becomes the current directory plus
    // "/c.yaml".
    std::string fixed = line.Value("config-file").value_or("");
    if (!fixed.empty()) {
        std::error_code ignored;
        fixed = std::filesystem::absolute(fixed, ignored).lexically_normal().string();
    }
    return std::make_shared<ProjectConfigs>(fixed);
}

}  // namespace

std::vector<CommandLine::OptionSpec> ConfigFileOptions() {
    return {
        {"config-file", "", true, false,
         "read this configuration instead of the nearest .sentrel.yaml of each file", "FILE"},
        {"dump-config", "", false, false,
         "print the effective configuration for the named files (or here) and exit", ""},
    };
}

bool DumpConfig(const CommandLine& line, const CheckOptions& options, std::ostream& out,
                std::string& error) {
    std::shared_ptr<ProjectConfigs> configs = MakeConfigs(line);
    std::vector<std::string> paths = line.Positional();
    if (paths.empty()) {
        paths.push_back(CurrentDirectory());
    }
    for (const std::string& path : paths) {
        std::error_code ignored;
        // The error code is ignored, so a path that does not exist is treated as a file.
        const ProjectConfig* found =
            configs->For(path, std::filesystem::is_directory(path, ignored), error);
        if (found == nullptr) {
            return false;
        }
        // The copy keeps the overrides below out of the configuration that `configs` holds.
        ProjectConfig config = *found;
        if (options.checks) {
            config.checks = options.checks;
        }
        if (std::optional<std::string> filter = line.Value("header-filter")) {
            config.headerFilter = filter;
        }
        if (options.systemHeaders) {
            config.systemHeaders = true;
        }
        for (const std::string& text : options.settings) {
            // Splits at the first '=' after the first ']'. When there is no ']', npos + 1 wraps to
            // 0 and the split is at the first '='. So "a[x=y]=3" gives the name "a[x=y]" and the
            // value "3", and "flag" gives the name "flag" with an empty value.
            const std::size_t equals = text.find('=', text.find(']') + 1);
            config.settings.push_back({text.substr(0, equals),
                                       equals == std::string::npos ? "" : text.substr(equals + 1),
                                       "--setting"});
        }
        if (!options.baseline.empty()) {
            config.baseline = options.baseline;
        }
        out << DumpProjectConfig(config, path);
    }
    // Warnings come after every configuration, as "#" lines, so they do not break the printed
    // configurations.
    for (const std::string& warning : configs->TakeWarnings()) {
        out << "# warning: " << warning << "\n";
    }
    return true;
}

bool ReadProjectConfigs(const CommandLine& line, CheckOptions& options, std::string& error) {
    options.projectConfigs = MakeConfigs(line);
    ProjectConfigs& configs = *options.projectConfigs;
    // The current directory is looked up first; its settings and baseline hold for the whole run.
    const ProjectConfig* here = configs.For(CurrentDirectory(), /*isDirectory=*/true, error);
    if (here == nullptr) {
        return false;
    }
    options.configSettings = here->settings;
    // A baseline already set in `options` from the command line is kept.
    if (options.baseline.empty() && here->baseline) {
        options.baseline = *here->baseline;
    }
    for (const FrontEnd::CompileCommand& command : options.commands) {
        const ProjectConfig* config = configs.For(command.file, /*isDirectory=*/false, error);
        if (config == nullptr) {
            return false;
        }
        // unitConfigs lines up index by index with options.commands. The pointers point into
        // `configs`, which options.projectConfigs keeps alive.
        options.unitConfigs.push_back(config);
    }
    for (std::string& warning : configs.TakeWarnings()) {
        options.notices.push_back("warning: " + warning);
    }
    return true;
}

}  // namespace Qor::Sentrel
