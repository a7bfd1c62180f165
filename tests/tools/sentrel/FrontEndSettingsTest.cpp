/*
 * Checks that LoadCallBehaviourNames builds CallBehaviourNames from the ExitFunctions and
 * NoThrowFunctions settings. Built-in exit names stay when names are configured, the configured
 * ones are added, and an '@' file that cannot be read makes the call return false with a message.
 * The settings snapshot is taken before any value changes, and restoring it at the end keeps the
 * altered settings from reaching other tests.
 */
#include "tools/sentrel/FrontEndSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cfg/configuration/Context.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "cfg/configuration/SettingsSnapshot.h"

namespace Qor::Sentrel {
namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FrontEndSettingsTest, ExitAndNoThrowFunctionsComeFromTheSettings) {
    Configuration::EnsureBuiltinSettings();
    // Taken before any SetValue, so Restore at the end can put every setting back to its built-in
    // value.
    Configuration::SettingsSnapshot snapshot;
    FrontEnd::CallBehaviourNames defaults;
    std::string error;
    ASSERT_TRUE(LoadCallBehaviourNames(defaults, error)) << error;
    EXPECT_TRUE(Contains(defaults.exitFunctions, "exit"));
    EXPECT_TRUE(Contains(defaults.exitFunctions, "abort"));
    EXPECT_TRUE(defaults.noThrowFunctions.empty());

    // The value is separated by semicolons, and the checks below show it adds to the built-in exit
    // names: exit is still present beside fatal and die.
    Configuration::FindSetting("ExitFunctions")->SetValue("fatal;die", Configuration::Context());
    Configuration::FindSetting("NoThrowFunctions")->SetValue("ns::calm", Configuration::Context());
    FrontEnd::CallBehaviourNames names;
    ASSERT_TRUE(LoadCallBehaviourNames(names, error)) << error;
    EXPECT_TRUE(Contains(names.exitFunctions, "exit"));
    EXPECT_TRUE(Contains(names.exitFunctions, "fatal"));
    EXPECT_TRUE(Contains(names.exitFunctions, "die"));
    EXPECT_EQ(names.noThrowFunctions, std::vector<std::string>{"ns::calm"});

    // An unreadable response file is an error, not a crash.
    Configuration::FindSetting("NoThrowFunctions")
        ->SetValue("@/nonexistent/names.txt", Configuration::Context());
    FrontEnd::CallBehaviourNames broken;
    EXPECT_FALSE(LoadCallBehaviourNames(broken, error));
    EXPECT_FALSE(error.empty());
    snapshot.Restore();
}

}  // namespace
}  // namespace Qor::Sentrel
