/*
 * Copies every registered setting through the unregistered copy constructor; Restore writes the
 * copies back.
 */
#include "cfg/configuration/SettingsSnapshot.h"

#include "cfg/configuration/Registry.h"

namespace Qor::Configuration {

SettingsSnapshot::SettingsSnapshot() {
    for (Setting* setting : AllSettings()) {
        saved_.push_back(
            {setting->GetName(), setting, std::make_unique<Setting>(*setting, Context())});
    }
}

void SettingsSnapshot::Restore() const {
    for (const auto& saved : saved_) {
        Setting* current = FindSetting(saved.name);
        // The pointer comparison skips settings destroyed or replaced under their name since the
        // snapshot.
        if (current == saved.original) {
            current->CopyValuesFrom(*saved.copy);
        }
    }
}

}  // namespace Qor::Configuration
