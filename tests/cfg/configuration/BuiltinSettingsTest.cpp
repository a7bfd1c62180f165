/*
 * Tests the built-in settings the registry starts with: which groups exist, their descriptions,
 * the order of settings in each group and their default texts, description strings kept character
 * for character, the numbered named values of CfgManagement, name lookup, list splitting and the
 * help output. The ConfigurationTest fixture restores every setting after each test and collects
 * notices. The value set in the help test therefore does not reach other tests.
 */
#include "cfg/configuration/BuiltinSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ConfigurationFixture.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/SettingGroup.h"

namespace Qor::Configuration {
namespace {

using Testing::ConfigurationTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using BuiltinSettingsTest = ConfigurationTest;

// A setting's name and the text GetText gives for it under an empty query.
struct Expected {
    const char* name;
    const char* defaultText;
};

// Names in the order the group hands them out, to compare with declaration order.
std::vector<std::string> NamesOf(const SettingGroup& group) {
    std::vector<std::string> names;
    for (const auto& entry : group.GetSettings()) {
        names.push_back(entry.name);
    }
    return names;
}

// The table lists the groups and their settings in declaration order. Each setting must exist, be
// fixed and read as its default. Each group's list must match the table's order. The totals are 5
// + 13 + 15 = 33, and AllSettings must hold exactly that many, so no built-in setting sits outside
// these three groups.
TEST_F(BuiltinSettingsTest, GroupsSettingsAndDefaultsInDeclarationOrder) {
    struct GroupCase {
        const char* name;
        const char* description;
        std::vector<Expected> settings;
    } groups[] = {
        {"CfgManagement",
         "Construction and persistent storage of CFGs. Entities not constructed cannot be "
         "persisted.",
         {{"AnnotationBuildLevel", "Build"},
          {"AnnotationPersistLevel", "Persist"},
          {"MethodBuildLevel", "Build"},
          {"MethodPersistLevel", "Persist"},
          {"FieldPersistLevel", "Persist"}}},
        {"Global",
         "Universal settings",
         {{"RunDirectory", ""},
          {"StatisticsFlags", ""},
          {"DebugFlags", ""},
          {"DisplayFlags", ""},
          {"DoJITDebugging", "false"},
          {"DoBreakPoint", "false"},
          {"BreakAtStart", "false"},
          {"BreakAtAssert", "false"},
          {"ConsoleNotificationForAnomalies", "false"},
          {"GenerateHalyardReport", "false"},
          {"UsualExitFunctions", "exit;abort;DebugBreak;intrinsic.__debugbreak"},
          {"ExitFunctions", ""},
          {"NoThrowFunctions", ""}}},
        {"QOR",
         "Files and settings used by many QOR components",
         {{"PropertyFile", "bench.spec"},
          {"ValueFlowGraphFile", "bench.vfg"},
          {"LibraryFile", "bench.lib"},
          {"SCCFile", "bench.scc"},
          {"AllFile", "bench.all"},
          {"DoVMap", "true"},
          {"BigModFile", "bigModSet.info"},
          {"VFGLite", "false"},
          {"CFGDatabase", "cfgDatabase.blob"},
          {"SCCInfoDatabase", "sccInfoDatabase.blob"},
          {"UpInfoFile", "up.info"},
          {"FunctionIdInfoFile", "functionId.info"},
          {"DoSimstateSlicing", "false"},
          {"SimstateSlicingInfoFile", "simstateSlicing.info"},
          {"EventInfoFile", "event.info"}}},
    };
    std::size_t total = 0;
    for (const auto& g : groups) {
        SettingGroup* group = FindSettingGroup(g.name);
        ASSERT_NE(group, nullptr) << g.name;
        EXPECT_EQ(group->GetDescription(), g.description);
        EXPECT_EQ(group->GetNote(), "");
        std::vector<std::string> names;
        for (const auto& s : g.settings) {
            names.push_back(s.name);
            Setting* setting = FindSetting(s.name);
            ASSERT_NE(setting, nullptr) << s.name;
            EXPECT_TRUE(setting->IsFixed()) << s.name;
            // An empty Context is the query with no slots, which gives the plain default.
            EXPECT_EQ(setting->GetText(Context()), s.defaultText) << s.name;
        }
        EXPECT_EQ(NamesOf(*group), names);
        total += names.size();
    }
    // The count proves no setting is registered twice or left out of a group.
    EXPECT_EQ(AllSettings().size(), total);
    EXPECT_EQ(AllSettingGroups().size(), 3u);
}

TEST_F(BuiltinSettingsTest, DescriptionsAreKeptExactly) {
    // "<missing>" fails every comparison below, so a setting absent from the group shows as a
    // mismatch rather than a crash.
    auto descriptionOf = [](const char* group, const char* setting) {
        for (const auto& entry : FindSettingGroup(group)->GetSettings()) {
            if (entry.name == setting) {
                return entry.description;
            }
        }
        return std::string("<missing>");
    };
    // Descriptions are compared verbatim, including the trailing newline, the double blank, the
    // trailing blank and the missing space after ".".
    EXPECT_THAT(descriptionOf("Global", "BreakAtAssert"),
                ::testing::EndsWith("(throwing exception or exiting program)\n"));
    EXPECT_EQ(descriptionOf("Global", "NoThrowFunctions"),
              "List of functions that should be treated as if they don't throw exceptions.  "
              "CFGBuilder will remove the exception successor edge for these functions. ");
    EXPECT_EQ(descriptionOf("QOR", "EventInfoFile"),
              "File for storing the event map (function->event).Default: event.info");
}

TEST_F(BuiltinSettingsTest, NamedValuesAreNumberedInOrder) {
    std::vector<std::string> values;
    // Each value is flattened to "setting number name description" so the whole list compares in
    // one check. Numbering restarts at 1 for each setting and follows declaration order.
    for (const auto& v : FindSettingGroup("CfgManagement")->GetValues()) {
        values.push_back(v.setting + " " + std::to_string(v.number) + " " + v.name + " " +
                         v.description);
    }
    EXPECT_THAT(values,
                ElementsAre("AnnotationBuildLevel 1 Ignore Do not build annotations.",
                            "AnnotationBuildLevel 2 Build Build annotations.",
                            "AnnotationPersistLevel 1 Ignore Do not persist annotations.",
                            "AnnotationPersistLevel 2 Persist Persist annotations.",
                            "MethodBuildLevel 1 Ignore Do not build methods.",
                            "MethodBuildLevel 2 Build Build methods.",
                            "MethodBuildLevel 3 BuildVirtualOnly Build virtual methods only.",
                            "MethodPersistLevel 1 Ignore Do not persist methods.",
                            "MethodPersistLevel 2 Persist Persist methods.",
                            "MethodPersistLevel 3 PersistVirtualOnly Persist virtual methods only.",
                            "FieldPersistLevel 1 Ignore Do not persist fields.",
                            "FieldPersistLevel 2 Persist Persist fields."));
    // The default text "Build" reads as value number 2.
    EXPECT_EQ(GetBuiltinSetting("MethodBuildLevel").GetNumber(Context()), 2);
    // The lowercase name still finds the setting, so lookup ignores case.
    EXPECT_EQ(GetBuiltinSetting("methodpersistlevel").GetNumber(Context()), 2);
    // The default text splits at its semicolons into its four function names, in order.
    EXPECT_THAT(GetBuiltinSetting(SettingNames::kUsualExitFunctions).GetList(Context(), true),
                ElementsAre("exit", "abort", "DebugBreak", "intrinsic.__debugbreak"));
}

TEST_F(BuiltinSettingsTest, HelpListsSettingsValuesAndCurrentValues) {
    // The value is set only for Function=f, so the help still shows the default "Build" and adds
    // "(other values in some contexts)".
    GetBuiltinSetting("MethodBuildLevel").SetValue("Ignore", Context("Function", "f"));
    std::ostringstream out;
    FindSettingGroup("CfgManagement")->ListSettings(out);
    std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("CfgManagement - Construction and persistent storage"));
    EXPECT_THAT(text, HasSubstr("  MethodBuildLevel = \"Build\" (other values in some contexts)\n"
                                "      Whether to build class/struct method information.\n"
                                "      Values:\n"
                                "          1  Ignore               Do not build methods.\n"));
    std::ostringstream one;
    // A topic that names a setting, matched without regard to case, prints that one setting and
    // returns true.
    EXPECT_TRUE(PrintSettingsHelp(one, "breakatassert"));
    EXPECT_EQ(one.str(),
              "  BreakAtAssert = \"false\"\n"
              "      Behaviour of assertion failures - if true, execute a DebugBreak to allow "
              "debugger to be attached before usual assertion failure (throwing exception or "
              "exiting program)\n");
    std::ostringstream none;
    // An unknown topic returns false and writes nothing.
    EXPECT_FALSE(PrintSettingsHelp(none, "NoSuchTopic"));
    EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace Qor::Configuration
