/*
 * Works out per-unit choices from the command line and each unit's project configuration, and
 * decides which findings print as errors. Resolve caches rule selections and header-filter regexes
 * by their text. Units sharing a list or filter thus share one parsed set and one compiled regex,
 * and each Unit points into those caches. ResolveErrors runs once findings exist and parses each
 * distinct WarningsAsErrors list once.
 */
#include "tools/sentrel/UnitChoices.h"

#include "cfg/configuration/CommandLine.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Registry.h"
#include "host/findings/RuleNames.h"
#include "host/findings/RuleSelection.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Regex.h"
#include "tools/sentrel/ProjectConfig.h"
#include "utility/ValueError.h"

namespace Qor::Sentrel {
namespace {

std::string Origin(const ProjectConfig* config) {
    // Names the configuration's last file, or gives an empty string when there is no configuration
    // or it lists no file.
    return config == nullptr || config->files.empty() ? std::string()
                                                      : " (in " + config->files.back() + ")";
}

}  // namespace

bool UnitChoices::Resolve(const CheckOptions& options, const Host::RuleNames& names,
                          std::string& error) {
    units_.assign(options.commands.size(), {});
    for (std::size_t i = 0; i < units_.size(); ++i) {
        // A command beyond the end of unitConfigs gets no configuration.
        const ProjectConfig* config =
            i < options.unitConfigs.size() ? options.unitConfigs[i] : nullptr;
        const std::string checks =
            options.checks ? *options.checks
                           : (config != nullptr ? config->checks.value_or("") : std::string());
        // Keyed by the rule list's text, the empty text included, so each distinct list is parsed
        // once; unit.selected stays valid because std::map nodes do not move on insert.
        auto [selection, isNew] = selections_.try_emplace(checks);
        if (isNew) {
            std::optional<std::set<int>> resolved = ParseRuleSelection(checks, names, error);
            if (!resolved) {
                // The file is named only when the list came from a configuration, not from
                // --checks.
                error += options.checks ? std::string() : Origin(config);
                return false;
            }
            selection->second = std::move(*resolved);
            all_.insert(selection->second.begin(), selection->second.end());
        }
        Unit& unit = units_[i];
        unit.selected = &selection->second;
        unit.systemHeaders =
            options.systemHeaders || (config != nullptr && config->systemHeaders.value_or(false));
        unit.headerFilter = options.headerFilter;
        // An empty configured filter counts as none, leaving the unit's headerFilter null.
        if (!unit.headerFilter && config != nullptr && config->headerFilter &&
            !config->headerFilter->empty()) {
            std::shared_ptr<llvm::Regex>& filter = filters_[*config->headerFilter];
            if (!filter) {
                filter = std::make_shared<llvm::Regex>(llvm::StringRef(*config->headerFilter));
            }
            unit.headerFilter = filter;
        }
    }
    return true;
}

bool UnitChoices::ResolveErrors(const std::vector<Host::Finding>& findings,
                                const CheckOptions& options, const Host::RuleNames& names,
                                std::vector<bool>& isError, std::string& error) {
    isError.assign(findings.size(), false);
    if (!options.projectConfigs) {
        return true;
    }
    std::map<std::string, std::set<int>> byList;
    // Findings come sorted by file: the configuration is looked up once per file.
    const std::string* lastFile = nullptr;
    const ProjectConfig* config = nullptr;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // lastFile points into findings, which does not change during the loop; a file that
        // reappears after another file is looked up again.
        if (lastFile == nullptr || *lastFile != findings[i].file) {
            config = options.projectConfigs->For(findings[i].file, /*isDirectory=*/false, error);
            if (config == nullptr) {
                return false;
            }
            lastFile = &findings[i].file;
        }
        if (!config->warningsAsErrors || config->warningsAsErrors->empty()) {
            continue;
        }
        auto [ids, isNew] = byList.try_emplace(*config->warningsAsErrors);
        if (isNew) {
            std::string_view list = *config->warningsAsErrors;
            while (!list.empty()) {
                const std::size_t comma = list.find(',');
                std::string name(list.substr(0, comma));
                list =
                    comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                // Only spaces are trimmed: " a , b," gives "a" and "b", and the empty piece after
                // the trailing comma is skipped.
                name.erase(0, name.find_first_not_of(' '));
                name.erase(name.find_last_not_of(' ') + 1);
                if (name.empty()) {
                    continue;
                }
                // One name may resolve to several ids, and all of them become errors.
                std::optional<std::set<int>> resolved = names.Resolve(name);
                if (!resolved) {
                    error = "WarningsAsErrors: unknown rule '" + name + "'" + Origin(config);
                    return false;
                }
                ids->second.insert(resolved->begin(), resolved->end());
            }
        }
        isError[i] = ids->second.count(findings[i].id) != 0;
    }
    return true;
}

bool ApplyConfigSettings(const CheckOptions& options, std::ostream& err) {
    Configuration::EnsureBuiltinSettings();
    for (const ProjectConfig::Setting& setting : options.configSettings) {
        std::vector<std::string> notices;
        // The sink collects diagnostics only while this one setting is processed, so each is
        // printed with that setting's origin.
        Configuration::ScopedDiagnosticSink sink(
            [&notices](std::string_view line) { notices.emplace_back(line); });
        try {
            Configuration::ProcessSwitch(setting.Text(), true);
        } catch (const Utility::ValueError& failure) {
            err << "sentrel check: " << setting.origin << ": Settings: '" << setting.name
                << "': " << failure.what() << "\n";
            return false;
        }
        for (const std::string& notice : notices) {
            err << "sentrel check: " << setting.origin << ": Settings: '" << setting.name
                << "': " << notice << "\n";
        }
    }
    return true;
}

}  // namespace Qor::Sentrel
