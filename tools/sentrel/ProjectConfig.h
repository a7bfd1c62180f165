#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Sentrel {

// A project's `.sentrel.yaml`, or the merge of one with its parents'. Keys:
//
//   Checks: 'bounds,-26493'        same syntax as --checks
//   HeaderFilterRegex: 'src/.*'    as --header-filter
//   SystemHeaders: false           as --system-headers
//   WarningsAsErrors: 'bounds.1'   ids, tags, profiles whose findings print as
//                                  errors (and always fail the run)
//   Settings:                      setting name (or "[Function=f]:NAME") to value
//     ExitFunctions: die
//   Baseline: old.sarif            relative to the file's directory
//   InheritParentConfig: true      merge with the nearest configuration above
//
// Unset keys stay nullopt, so a merge can tell "not said" from "said empty".
struct ProjectConfig {
    struct Setting {
        std::string name;  // "NAME" or "[Function=f]:NAME"
        std::string value;
        std::string origin;  // "FILE:LINE", for messages
        std::string Text() const { return name + "=" + value; }
    };
    std::optional<std::string> checks;
    std::optional<std::string> headerFilter;
    std::optional<bool> systemHeaders;
    std::optional<std::string> warningsAsErrors;
    std::vector<Setting> settings;        // parents' first
    std::optional<std::string> baseline;  // absolute
    bool inheritParent = false;
    std::vector<std::string> files;  // the files read, nearest last
};

// Parses one file's text. Null with a one-line `error` ("FILE:LINE:COL: KEY:
// reason") when it is malformed; unknown keys add a line to `warnings`.
std::optional<ProjectConfig> ParseProjectConfig(std::string_view text, const std::string& path,
                                                std::string& error,
                                                std::vector<std::string>& warnings);

// `child` over `parent`: what the child says wins, settings add up.
ProjectConfig MergeProjectConfig(const ProjectConfig& parent, const ProjectConfig& child);

// Finds the configuration of files by walking up from each file's directory
// to the nearest `.sentrel.yaml` (following InheritParentConfig upwards), or
// uses one named file for everything. Each file is read once.
class ProjectConfigs {
public:
    // `fixedFile` non-empty: that file for every path (--config-file).
    explicit ProjectConfigs(std::string fixedFile = {});

    // The effective configuration for `path` (a file or a directory); an
    // empty configuration when none is found. Null with `error` for a
    // malformed or unreadable file.
    const ProjectConfig* For(const std::string& path, bool isDirectory, std::string& error);

    // Unknown-key warnings of the files read so far, each once.
    std::vector<std::string> TakeWarnings();

private:
    const ProjectConfig* ForDirectory(const std::string& directory, std::string& error);
    const ProjectConfig* Read(const std::string& file, std::string& error);

    std::string fixedFile_;
    std::map<std::string, std::unique_ptr<ProjectConfig>> byDirectory_;
    std::map<std::string, std::unique_ptr<ProjectConfig>> byFile_;  // merged with parents
    std::vector<std::string> warnings_;
    ProjectConfig empty_;
};

// The configuration as YAML, for --dump-config; `path` is named in a comment.
std::string DumpProjectConfig(const ProjectConfig& config, const std::string& path);

}  // namespace Qor::Sentrel
