#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/configuration/Context.h"
#include "cfg/configuration/Setting.h"

namespace Qor::Configuration {

// A named group of settings, for help output. The group owns the settings it
// declares; they live as long as the group (the built-in groups: as long as
// the process).
class SettingGroup {
public:
    struct SettingEntry {
        std::string name;
        std::string description;
    };
    struct ValueEntry {
        std::string setting;
        std::string name;
        int number = 0;
        std::string description;
    };

    // Enters the group registry under `name` (unless the name is taken: a
    // notice is reported and the registry keeps the first group).
    SettingGroup(std::string_view name, std::string_view description, std::string_view note = {});
    SettingGroup(const SettingGroup&) = delete;
    SettingGroup& operator=(const SettingGroup&) = delete;
    virtual ~SettingGroup();

    // Declares a setting in this group (see Setting's constructor) and
    // returns it; the group keeps it.
    virtual Setting& AddSetting(std::string_view name, std::string_view description,
                                std::string_view defaultText, const Context& context = Context());
    // Registers `value` as a flag name of `setting` (RegisterFlagName),
    // records its description and returns its number.
    virtual int AddSettingValue(std::string_view setting, std::string_view value,
                                std::string_view description);
    // Help: every setting of the group with its value for the empty query,
    // its description and its named values.
    virtual void ListSettings(std::ostream& out) const;
    // Help: the named values of `setting` (nothing when it has none).
    virtual void ListSettingValues(std::ostream& out, std::string_view setting) const;

    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetNote() const { return note_; }
    const std::vector<SettingEntry>& GetSettings() const { return settings_; }
    const std::vector<ValueEntry>& GetValues() const { return values_; }

private:
    std::vector<SettingEntry> settings_;
    std::vector<ValueEntry> values_;
    std::string name_;
    std::string description_;
    std::string note_;
    std::vector<std::unique_ptr<Setting>> owned_;
    bool registered_ = false;
};

// Help for `topic`: all groups when it is empty, else the group of that name,
// else the setting of that name with its values. Returns false when the topic
// names neither (and prints nothing).
bool PrintSettingsHelp(std::ostream& out, std::string_view topic = {});

}  // namespace Qor::Configuration
