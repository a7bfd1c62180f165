#include "host/paths/ConstSettings.h"

#include "cfg/configuration/SettingGroup.h"

namespace Qor::Host {

void EnsureConstSettings() {
    // Never destroyed: settings may be read until the process ends.
    static Configuration::SettingGroup* const group = [] {
        auto* made = new Configuration::SettingGroup(
            "ConstProfile", "Settings of the const and annotation checker");
        made->AddSetting("ConstLogical",
                         "Leave out of the const suggestions member functions that change state "
                         "the object owns through a pointer or smart-pointer member",
                         "true");
        return made;
    }();
    (void)group;
}

}  // namespace Qor::Host
