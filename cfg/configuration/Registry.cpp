/*
 * Keeps the process-wide, case-insensitive registries of settings, setting groups and per-setting
 * flag names, holding raw pointers to objects that register and unregister themselves. Lookups
 * first call EnsureBuiltinSettings so the built-in settings are present before any query, but
 * registration does not. On a duplicate name, the first registrant keeps the entry and a notice is
 * reported.
 */
#include "cfg/configuration/Registry.h"

#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Setting.h"
#include "cfg/configuration/SettingGroup.h"

namespace Qor::Configuration {

namespace {

struct Registries {
    std::map<std::string, Setting*, CaseInsensitiveLess> settings;
    std::map<std::string, SettingGroup*, CaseInsensitiveLess> groups;
    std::map<std::string, FlagNameMap, CaseInsensitiveLess> flags;
};

// Created by the first setting or group that registers, so it outlives every
// object registered in it.
Registries& TheRegistries() {
    static Registries registries;
    return registries;
}

template <typename Map>
typename Map::mapped_type FindIn(const Map& map, std::string_view name) {
    auto it = map.find(name);
    // A missing name gives nullptr.
    return it == map.end() ? nullptr : it->second;
}

template <typename Map>
std::vector<typename Map::mapped_type> ValuesOf(const Map& map) {
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    // Values come out in map order, that is, sorted case-insensitively by name.
    for (const auto& [name, value] : map) {
        values.push_back(value);
    }
    return values;
}

}  // namespace

Setting* FindSetting(std::string_view name) {
    EnsureBuiltinSettings();
    return FindIn(TheRegistries().settings, name);
}

std::vector<Setting*> AllSettings() {
    EnsureBuiltinSettings();
    return ValuesOf(TheRegistries().settings);
}

SettingGroup* FindSettingGroup(std::string_view name) {
    EnsureBuiltinSettings();
    return FindIn(TheRegistries().groups, name);
}

std::vector<SettingGroup*> AllSettingGroups() {
    EnsureBuiltinSettings();
    return ValuesOf(TheRegistries().groups);
}

int RegisterFlagName(std::string_view setting, std::string_view flag) {
    // operator[] creates an empty flag map for a setting seen for the first time. Numbers count
    // from 1 in order of registration, so the first flag of a setting gets 1 and the second gets
    // 2. A duplicate, compared without regard to case, keeps its first number, and that number is
    // returned.
    FlagNameMap& flags = TheRegistries().flags[std::string(setting)];
    int number = static_cast<int>(flags.size()) + 1;
    auto [it, inserted] = flags.emplace(std::string(flag), number);
    if (!inserted) {
        ReportDiagnostic("Duplicate flag name " + std::string(flag) + " for " +
                         std::string(setting));
    }
    return it->second;
}

const FlagNameMap* FindFlagNames(std::string_view setting) {
    const auto& flags = TheRegistries().flags;
    auto it = flags.find(setting);
    // A setting whose flag map exists but is empty counts as having no flag names.
    return it == flags.end() || it->second.empty() ? nullptr : &it->second;
}

namespace detail {

bool RegisterSetting(Setting& setting) {
    auto [it, inserted] = TheRegistries().settings.emplace(setting.GetName(), &setting);
    if (!inserted) {
        ReportDiagnostic("Setting " + setting.GetName() + " multiply defined.");
    }
    return inserted;
}

void UnregisterSetting(const Setting& setting) {
    auto& settings = TheRegistries().settings;
    auto it = settings.find(setting.GetName());
    // The entry is erased only when it points to this object, so destroying a rejected duplicate
    // leaves the first registrant in place.
    if (it != settings.end() && it->second == &setting) {
        settings.erase(it);
    }
}

bool RegisterSettingGroup(SettingGroup& group) {
    auto [it, inserted] = TheRegistries().groups.emplace(group.GetName(), &group);
    if (!inserted) {
        ReportDiagnostic("Setting group " + group.GetName() + " multiply defined.");
    }
    return inserted;
}

void UnregisterSettingGroup(const SettingGroup& group) {
    auto& groups = TheRegistries().groups;
    auto it = groups.find(group.GetName());
    if (it != groups.end() && it->second == &group) {
        groups.erase(it);
    }
}

}  // namespace detail

}  // namespace Qor::Configuration
