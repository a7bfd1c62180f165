#pragma once

#include <string_view>

#include "cfg/configuration/Setting.h"

namespace Qor::Configuration {

// The framework's built-in setting groups "CfgManagement", "Global" and
// "QOR" and their settings exist from library load to process exit (see
// EnsureBuiltinSettings in Registry.h). Names of the ones tools read:
namespace SettingNames {
inline constexpr std::string_view kRunDirectory = "RunDirectory";
inline constexpr std::string_view kCfgDatabase = "CFGDatabase";
inline constexpr std::string_view kUsualExitFunctions = "UsualExitFunctions";
inline constexpr std::string_view kExitFunctions = "ExitFunctions";
inline constexpr std::string_view kNoThrowFunctions = "NoThrowFunctions";
inline constexpr std::string_view kDebugFlags = "DebugFlags";
inline constexpr std::string_view kStatisticsFlags = "StatisticsFlags";
inline constexpr std::string_view kDisplayFlags = "DisplayFlags";
}  // namespace SettingNames

// The registered setting called `name`, which must exist (a missing one is an
// internal-consistency failure, RukException). For built-in names.
Setting& GetBuiltinSetting(std::string_view name);

}  // namespace Qor::Configuration
