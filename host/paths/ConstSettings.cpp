/*
 * Declares the "ConstProfile" group and its "ConstLogical" setting, default "true", on the first
 * call only; later calls find the static already made and do nothing.
 */
#include "host/paths/ConstSettings.h"

#include "cfg/configuration/SettingGroup.h"

namespace Qor::Host {

void EnsureConstSettings() {
    // Never destroyed: settings may be read until the process ends.
    static Configuration::SettingGroup* const group = [] {
        auto* made = new Configuration::SettingGroup(
            "ConstProfile", "Settings of the const and annotation checker");
        made->AddSetting("ConstLogical",
                         "Leave out of the const suggestions member functions and pointer "
                         "parameters whose object the function changes through a pointer or "
                         "smart-pointer member, or through a mutable member that the class's "
                         "const member functions do not fill",
                         "true");
        return made;
    }();
    (void)group;
}

}  // namespace Qor::Host
