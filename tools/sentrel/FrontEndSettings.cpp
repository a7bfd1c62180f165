/*
 * Reads the front end's call-behaviour name lists and the MembersSetByHelpers flag from the
 * configuration registry. The built-in settings are registered before anything is read.
 */
#include "tools/sentrel/FrontEndSettings.h"

#include "cfg/configuration/Context.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "utility/ValueError.h"

namespace Qor::Sentrel {

namespace {

void Append(const char* name, std::vector<std::string>& names) {
    const Configuration::Setting* setting = Configuration::FindSetting(name);
    // An unregistered setting adds nothing rather than failing.
    if (setting == nullptr) {
        return;
    }
    for (std::string& item : setting->GetList(Configuration::Context(), true)) {
        // Empty items, such as one left by a trailing ';', are dropped.
        if (!item.empty()) {
            names.push_back(std::move(item));
        }
    }
}

}  // namespace

bool LoadCallBehaviourNames(FrontEnd::CallBehaviourNames& names, std::string& error) {
    // The built-in settings must be registered before FindSetting can see them.
    Configuration::EnsureBuiltinSettings();
    try {
        // Both exit settings append to one list, UsualExitFunctions entries first. A failure
        // partway through leaves the items read so far in `names`.
        Append("UsualExitFunctions", names.exitFunctions);
        Append("ExitFunctions", names.exitFunctions);
        Append("NoThrowFunctions", names.noThrowFunctions);
    } catch (const Utility::ValueError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

void RegisterFrontEndSettings() {
    // The function-local static registers the setting exactly once, on the first call; later calls
    // do nothing.
    static Configuration::Setting membersSetByHelpers(kMembersSetByHelpersSetting, "true");
}

bool MembersSetByHelpers() {
    const Configuration::Setting* setting = Configuration::FindSetting(kMembersSetByHelpersSetting);
    // An unregistered setting counts as the default, true.
    return setting == nullptr || setting->GetBool(Configuration::Context());
}

}  // namespace Qor::Sentrel
