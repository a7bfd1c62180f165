// Reading .sentrel.yaml: every key, malformed files as one line naming file,
// line and key, unknown keys as warnings, and merging with a parent.

#include "tools/sentrel/ProjectConfig.h"

#include <gtest/gtest.h>

namespace Qor::Sentrel {
namespace {

// Each top-level key lands in its field. Lists are joined with commas, quoted keys under Settings
// keep their bracketed scope, and the relative Baseline path is resolved.
TEST(ProjectConfigTest, EveryKeyIsRead) {
    std::string error;
    std::vector<std::string> warnings;
    const std::optional<ProjectConfig> config =
        ParseProjectConfig(R"(# a project
Checks: 'bounds,-26485'
HeaderFilterRegex: 'src/.*\.h'
SystemHeaders: yes
WarningsAsErrors: [bounds.1, '26492']
Settings:
  ExitFunctions: die
  '[Function=f]:NoThrowFunctions': g
Baseline: old.sarif
InheritParentConfig: false
)",
                           "/p/.sentrel.yaml", error, warnings);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(config->checks, "bounds,-26485");
    // The single-quoted YAML scalar keeps its backslash as written, so the field holds one
    // backslash before the dot.
    EXPECT_EQ(config->headerFilter, "src/.*\\.h");
    EXPECT_EQ(config->systemHeaders, true);
    // The YAML list, one plain item and one quoted, is joined into a single comma-separated text.
    EXPECT_EQ(config->warningsAsErrors, "bounds.1,26492");
    ASSERT_EQ(config->settings.size(), 2u);
    EXPECT_EQ(config->settings[0].Text(), "ExitFunctions=die");
    EXPECT_EQ(config->settings[0].origin, "/p/.sentrel.yaml:7");
    EXPECT_EQ(config->settings[1].Text(), "[Function=f]:NoThrowFunctions=g");
    // The relative Baseline resolves against /p, the directory of the config file.
    EXPECT_EQ(config->baseline, "/p/old.sarif");
    EXPECT_FALSE(config->inheritParent);
}

TEST(ProjectConfigTest, EmptyFilesAndUnknownKeys) {
    // An empty text, a comment alone, and a bare document marker each parse as a config with no
    // keys set.
    for (const char* text : {"", "# only a comment\n", "---\n"}) {
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<ProjectConfig> config =
            ParseProjectConfig(text, "c.yaml", error, warnings);
        ASSERT_TRUE(config) << text << ": " << error;
        // checks is optional, so false here means the key was absent, not that it was empty.
        EXPECT_FALSE(config->checks);
    }
    std::string error;
    std::vector<std::string> warnings;
    const std::optional<ProjectConfig> config = ParseProjectConfig(
        "Checks: type\nCheks: bounds\nNested: {a: [1, 2]}\n", "c.yaml", error, warnings);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->checks, "type");
    // Unknown keys, even one holding a nested mapping, are skipped with a warning that names the
    // file, line and column. Known keys beside them still take effect.
    EXPECT_EQ(warnings, (std::vector<std::string>{"c.yaml:2:1: unknown key 'Cheks' ignored",
                                                  "c.yaml:3:1: unknown key 'Nested' ignored"}));
}

// Each expected text is only a prefix, so parser wording after it may vary, but every error must
// be a single line.
TEST(ProjectConfigTest, MalformedFilesAreOneLineNamingFileLineAndKey) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"Checks: [bounds\n", "c.yaml:1:16: Checks: "},
        {"Checks: type\nSystemHeaders: maybe\n",
         "c.yaml:2:16: SystemHeaders: expected true or false"},
        {"HeaderFilterRegex: '('\n", "c.yaml:1:20: HeaderFilterRegex: invalid regular expression"},
        {"Settings: [a, b]\n", "c.yaml:1:12: Settings: expected a mapping"},
        {"Settings:\n  ExitFunctions: [a]\n", "c.yaml:2:19: Settings: expected a text"},
        {"Checks: {a: b}\n", "c.yaml:1:10: Checks: expected a text"},
        {"- a\n- b\n", "c.yaml:1:1: (top level): expected a mapping"},
        {"Checks: type\n  bad: indent\n", "c.yaml:2:6: Checks: "},
        {"Checks: type\n---\nChecks: bounds\n", "c.yaml: holds more than one document"},
        {"Checks: \"unterminated\n", "c.yaml:"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[",
         "c.yaml: nested too deeply"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(ParseProjectConfig(text, "c.yaml", error, warnings)) << text;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << text << "\n  gives: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Each field the child sets replaces the parent's, even when set to an empty string, and unset
// child fields keep the parent's. Settings and files are concatenated parent first, so the child's
// setting comes last.
TEST(ProjectConfigTest, AChildOverridesItsParentAndSettingsAddUp) {
    ProjectConfig parent;
    parent.checks = "bounds";
    parent.headerFilter = "inc/";
    parent.warningsAsErrors = "bounds.1";
    // A setting entry holds a name, a value and an origin; Text joins the name and value with '='.
    parent.settings = {{"ExitFunctions", "die", "p:1"}};
    parent.files = {"/p/.sentrel.yaml"};
    ProjectConfig child;
    child.checks = "";  // said, though empty
    child.systemHeaders = false;
    child.settings = {{"ExitFunctions", "quit", "c:1"}};
    child.files = {"/p/c/.sentrel.yaml"};
    const ProjectConfig merged = MergeProjectConfig(parent, child);
    EXPECT_EQ(merged.checks, "");
    EXPECT_EQ(merged.headerFilter, "inc/");
    // The child's false counts as set, so it replaces the parent's unset value.
    EXPECT_EQ(merged.systemHeaders, false);
    EXPECT_EQ(merged.warningsAsErrors, "bounds.1");
    ASSERT_EQ(merged.settings.size(), 2u);
    EXPECT_EQ(merged.settings.back().Text(), "ExitFunctions=quit");
    EXPECT_EQ(merged.files, (std::vector<std::string>{"/p/.sentrel.yaml", "/p/c/.sentrel.yaml"}));
}

}  // namespace
}  // namespace Qor::Sentrel
