#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/configuration/CaseInsensitive.h"

namespace Qor::Configuration {

class Setting;
class SettingGroup;

// Process-wide registries of settings, setting groups and flag names. Names
// are compared without regard to case. The registries refer to the objects,
// they do not own them: the built-in settings and groups live for the whole
// process, and a setting or group that is destroyed leaves its registry.
//
// Built-in settings are in place before any of these functions returns.
// Not synchronised: reading from several threads is fine while nobody
// declares settings or registers flag names.

// The registered setting called `name`, or null.
Setting* FindSetting(std::string_view name);
// Every registered setting, in name order.
std::vector<Setting*> AllSettings();

// The registered group called `name`, or null.
SettingGroup* FindSettingGroup(std::string_view name);
// Every registered group, in name order.
std::vector<SettingGroup*> AllSettingGroups();

using FlagNameMap = std::map<std::string, int, CaseInsensitiveLess>;

// Gives `flag` a number for the setting called `setting`: 1 for the setting's
// first flag name, 2 for the second, ... A flag name registered before keeps
// its number (which is returned) and a notice is reported.
int RegisterFlagName(std::string_view setting, std::string_view flag);
// The flag names of the setting called `setting`, or null when it has none.
const FlagNameMap* FindFlagNames(std::string_view setting);

namespace detail {
// Used by Setting and SettingGroup. Registration returns false (and reports a
// notice) when the name is taken; the registry then keeps the first entry.
bool RegisterSetting(Setting& setting);
void UnregisterSetting(const Setting& setting);
bool RegisterSettingGroup(SettingGroup& group);
void UnregisterSettingGroup(const SettingGroup& group);
}  // namespace detail

// Creates the built-in groups and settings if they do not exist yet (they
// are also created while the library loads). Defined with the built-ins.
void EnsureBuiltinSettings();

}  // namespace Qor::Configuration
