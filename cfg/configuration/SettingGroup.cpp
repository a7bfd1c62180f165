/*
 * Produces help text for setting groups. A group records the names and descriptions of the
 * settings it declares and the flag names it registers, and it owns the Setting objects it
 * creates. PrintSettingsHelp finds groups through the registry and hands them to ListSettings or
 * PrintSetting, which read each setting's current value from the setting registry by name.
 */
#include "cfg/configuration/SettingGroup.h"

#include <iomanip>
#include <ostream>

#include "cfg/configuration/CaseInsensitive.h"
#include "cfg/configuration/Registry.h"

namespace Qor::Configuration {

namespace {

std::string_view TrimEnd(std::string_view text) {
    // Only spaces, line feeds and carriage returns are removed; tabs stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

void PrintSetting(std::ostream& out, const SettingGroup& group,
                  const SettingGroup::SettingEntry& entry) {
    out << "  " << entry.name;
    // The value shown belongs to whatever setting is registered under the name, which may be
    // another one declared earlier. A name with no registered setting prints without a value.
    if (const Setting* setting = FindSetting(entry.name)) {
        // The value for the empty query, which every setting answers.
        out << " = \"" << setting->GetText(Context()) << "\"";
        if (!setting->IsFixed()) {
            out << " (other values in some contexts)";
        }
    }
    out << '\n';
    if (!TrimEnd(entry.description).empty()) {
        out << "      " << TrimEnd(entry.description) << '\n';
    }
    group.ListSettingValues(out, entry.name);
}

}  // namespace

SettingGroup::SettingGroup(std::string_view name, std::string_view description,
                           std::string_view note)
    : name_(name), description_(description), note_(note) {
    registered_ = detail::RegisterSettingGroup(*this);
}

SettingGroup::~SettingGroup() {
    if (registered_) {
        detail::UnregisterSettingGroup(*this);
    }
}

Setting& SettingGroup::AddSetting(std::string_view name, std::string_view description,
                                  std::string_view defaultText, const Context& context) {
    settings_.push_back({std::string(name), std::string(description)});
    // Each Setting is allocated on its own, so the returned reference stays valid as owned_ grows.
    owned_.push_back(std::make_unique<Setting>(name, defaultText, context));
    return *owned_.back();
}

int SettingGroup::AddSettingValue(std::string_view setting, std::string_view value,
                                  std::string_view description) {
    // A flag name registered before keeps its old number but is recorded here again, so help lists
    // it once per call.
    int number = RegisterFlagName(setting, value);
    values_.push_back({std::string(setting), std::string(value), number, std::string(description)});
    return number;
}

void SettingGroup::ListSettings(std::ostream& out) const {
    out << name_;
    if (!description_.empty()) {
        out << " - " << TrimEnd(description_);
    }
    out << '\n';
    for (const auto& entry : settings_) {
        PrintSetting(out, *this, entry);
    }
}

void SettingGroup::ListSettingValues(std::ostream& out, std::string_view setting) const {
    bool first = true;
    for (const auto& value : values_) {
        if (!EqualsIgnoreCase(value.setting, setting)) {
            continue;
        }
        if (first) {
            out << "      Values:\n";
            first = false;
        }
        // setw covers only the next item, but left and right stay in force, so right is restored
        // for the next number. Worked: number 2 and name "fast" print eight spaces, "  2", two
        // spaces, "fast" padded to 20, a space and the description.
        out << "        " << std::setw(3) << value.number << "  " << std::left << std::setw(20)
            << value.name << std::right << ' ' << TrimEnd(value.description) << '\n';
    }
}

bool PrintSettingsHelp(std::ostream& out, std::string_view topic) {
    auto groups = AllSettingGroups();
    if (topic.empty()) {
        // Groups come in name order, separated by blank lines.
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (i != 0) {
                out << '\n';
            }
            groups[i]->ListSettings(out);
        }
        return true;
    }
    // A group name wins over a setting of the same name.
    if (SettingGroup* group = FindSettingGroup(topic)) {
        group->ListSettings(out);
        return true;
    }
    // The first group, in name order, that lists the setting prints it with that group's named
    // values.
    for (SettingGroup* group : groups) {
        for (const auto& entry : group->GetSettings()) {
            if (EqualsIgnoreCase(entry.name, topic)) {
                PrintSetting(out, *group, entry);
                return true;
            }
        }
    }
    return false;
}

}  // namespace Qor::Configuration
