// .sentrel.yaml end to end: a nested project with two configuration files,
// --config-file, --dump-config, the command line over the files, errors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// Pointer arithmetic on line 1, a const_cast on line 2, a header finding.
constexpr const char* kUnit = R"(int f(int* p) { p++; return *p; }
int g(const int* q) { int* w = const_cast<int*>(q); return *w; }
#include "inc.h"
)";
// The header's pointer arithmetic sits at 1:35. It is reported only where a HeaderFilterRegex
// admits inc.h, which in the default run means only the tool/ configuration.
constexpr const char* kHeader = "inline int h(int* p) { return *(p + 1); }\n";

// Each test builds a fresh tree: root/, lib/ and tool/ each hold the same unit.cpp and inc.h. Any
// difference in findings between the three units therefore comes from the configuration alone.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the root unique, so concurrent test processes and
        // separate tests never share a tree.
        root_ = fs::temp_directory_path() /
                ("sentrel-config-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything left by an earlier run that died with the same pid and test name.
        fs::remove_all(root_);
        // root/.sentrel.yaml: bounds, pointer arithmetic as an error.
        // root/lib/.sentrel.yaml: type only, inheriting the rest.
        // root/tool/.sentrel.yaml: its own, not inheriting.
        Write(".sentrel.yaml", "Checks: bounds\nWarningsAsErrors: bounds.1\n");
        // lib inherits the root file but replaces Checks with 'type'. It keeps WarningsAsErrors:
        // bounds.1, which has no effect once bounds is no longer checked.
        Write("lib/.sentrel.yaml", "InheritParentConfig: true\nChecks: 'type'\n");
        // tool does not inherit: '*' enables its checks and admits inc.h, and with no
        // WarningsAsErrors its bounds.1 findings stay warnings.
        Write("tool/.sentrel.yaml", "Checks: '*'\nHeaderFilterRegex: 'inc\\.h$'\n");
        // The empty prefix writes into root itself.
        for (const char* directory : {"", "lib/", "tool/"}) {
            Write(std::string(directory) + "unit.cpp", kUnit);
            Write(std::string(directory) + "inc.h", kHeader);
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    // Parent directories are created first so nested names like "ctor/unit.cpp" work. Binary mode
    // writes the text byte for byte.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    // This runs "check --quiet" on all three units from root_, with "-std=c++17" after "--" going
    // to the compiler. Extra options land between the two, before the file names.
    ProcessResult Check(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"check", "--quiet"});
        arguments.insert(arguments.end(),
                         {"unit.cpp", "lib/unit.cpp", "tool/unit.cpp", "--", "-std=c++17"});
        return RunSentrel(arguments, root_.string());
    }

    fs::path root_;
};

// The expected output lists findings sorted by path. Only the root unit, under WarningsAsErrors:
// bounds.1, turns pointer arithmetic into an error.
TEST_F(ConfigFileTest, EachUnitFollowsItsNearestConfiguration) {
    const ProcessResult checked = Check({});
    // checked.err is printed only when the exit code differs, which helps diagnose a failed run.
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_EQ(checked.err, "");
    // lib inherits WarningsAsErrors but its Checks leave bounds out; tool has
    // its own configuration, so its pointer arithmetic stays a warning.
    EXPECT_EQ(checked.out,
              "lib/unit.cpp:2:32: warning: Don't use const_cast to cast away const. (type.3: "
              "https://sentrel.dev/fwlink/p/?LinkID=620419) [26492]\n"
              "tool/inc.h:1:35: warning: Don't use pointer arithmetic. Use span instead. "
              "(bounds.1: https://sentrel.dev/fwlink/p/?LinkID=620413) [26481]\n"
              "tool/unit.cpp:1:18: warning: Don't use pointer arithmetic. Use span instead. "
              "(bounds.1: https://sentrel.dev/fwlink/p/?LinkID=620413) [26481]\n"
              "tool/unit.cpp:2:32: warning: Don't use const_cast to cast away const. (type.3: "
              "https://sentrel.dev/fwlink/p/?LinkID=620419) [26492]\n"
              "unit.cpp:1:18: error: Don't use pointer arithmetic. Use span instead. (bounds.1: "
              "https://sentrel.dev/fwlink/p/?LinkID=620413) [26481]\n");
    // The same run in SARIF has to carry the root unit's error as an "error" level.
    const ProcessResult sarif = Check({"--format=sarif"});
    EXPECT_NE(sarif.out.find("\"level\": \"error\""), std::string::npos);
}

// --checks=26492 overrides Checks in every file, so each unit reports only its const_cast at 2:32
// and no unit reports [26481].
TEST_F(ConfigFileTest, TheCommandLineWinsOverTheFiles) {
    const ProcessResult checked = Check({"--checks=26492"});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    for (const char* file : {"\nunit.cpp:2:32: warning", "lib/unit.cpp:2:32: warning",
                             "tool/unit.cpp:2:32: warning"}) {
        // Prefixing the output with "\n" lets "\nunit.cpp:2:32" match only the root unit at a line
        // start, not the tail of "lib/unit.cpp:2:32".
        EXPECT_NE(("\n" + checked.out).find(file), std::string::npos) << checked.out;
    }
    EXPECT_EQ(checked.out.find("[26481]"), std::string::npos) << checked.out;
}

TEST_F(ConfigFileTest, AConfigFileNamedOnTheCommandLineHoldsForEveryUnit) {
    // The named file replaces the per-directory ones for every unit. Only bounds.1 is checked and
    // inc.h is admitted everywhere, so lib/inc.h is now reported and no [26492] appears.
    Write("ci.yaml", "Checks: bounds.1\nHeaderFilterRegex: 'inc\\.h$'\n");
    const ProcessResult checked = Check({"--config-file=ci.yaml"});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_EQ(checked.out.find("[26492]"), std::string::npos) << checked.out;
    for (const char* file : {"lib/inc.h:1:35", "lib/unit.cpp:1:18", "tool/inc.h:1:35"}) {
        EXPECT_NE(checked.out.find(file), std::string::npos) << checked.out;
    }
}

// --dump-config runs no check and exits 0. It names the files merged for lib/unit.cpp, root first
// and then lib, and prints the merged keys with the --setting value added under Settings.
TEST_F(ConfigFileTest, DumpConfigShowsTheMergedConfigurationAndItsFiles) {
    const ProcessResult dumped =
        RunSentrel({"check", "--dump-config", "--setting", "ExitFunctions=die", "lib/unit.cpp"},
                   root_.string());
    EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_EQ(dumped.out, "# configuration for lib/unit.cpp\n# from " +
                              (root_ / ".sentrel.yaml").string() + "\n# from " +
                              (root_ / "lib/.sentrel.yaml").string() +
                              "\nChecks: 'type'\n"
                              "HeaderFilterRegex: ''\n"
                              "SystemHeaders: false\n"
                              "WarningsAsErrors: 'bounds.1'\n"
                              "Settings:\n"
                              "  'ExitFunctions': 'die'\n"
                              "Baseline: ''\n");
}

// The Settings of the configuration that holds where the command runs apply
// to the run: here a call to stop() ends the constructor's path.
TEST_F(ConfigFileTest, SettingsOfTheRunsConfigurationApply) {
    // On the s < 0 path the constructor returns without setting size. Unless stop() is known to
    // end that path, [26495] is reported.
    Write("ctor/unit.cpp", R"(void stop();
struct Reader {
    int size;
    explicit Reader(int s) {
        if (s < 0) {
            stop();
            return;
        }
        size = s;
    }
};
)");
    const std::vector<std::string> arguments = {"check", "--quiet", "unit.cpp", "--", "-std=c++17"};
    // Each Write below replaces ctor/.sentrel.yaml, and the run from ctor/ picks up the new
    // content.
    Write("ctor/.sentrel.yaml", "Checks: type\n");
    const ProcessResult plain = RunSentrel(arguments, (root_ / "ctor").string());
    EXPECT_EQ(plain.exitCode, 1) << plain.err;
    EXPECT_NE(plain.out.find("[26495]"), std::string::npos) << plain.out;

    // Naming stop in ExitFunctions ends the early path at the call, so the finding goes away and
    // the run exits 0.
    Write("ctor/.sentrel.yaml", "Checks: type\nSettings:\n  ExitFunctions: stop\n");
    const ProcessResult configured = RunSentrel(arguments, (root_ / "ctor").string());
    EXPECT_EQ(configured.exitCode, 0) << configured.out << configured.err;

    // A setting the run does not know is said with the file and line, as
    // --setting says it.
    Write("ctor/.sentrel.yaml", "Settings:\n  NoSuchSetting: 1\n");
    const ProcessResult unknown = RunSentrel(arguments, (root_ / "ctor").string());
    EXPECT_EQ(unknown.err, "sentrel check: " + (root_ / "ctor/.sentrel.yaml").string() +
                               ":2: Settings: 'NoSuchSetting': Setting 'NoSuchSetting' does "
                               "not exist.\n");
}

TEST_F(ConfigFileTest, MalformedFilesStopTheRunAndUnknownKeysWarn) {
    // The unclosed flow list is a YAML error at 2:14. The whole run stops with exit 2 and nothing
    // on out. The rfind(..., 0) == 0 form checks only that err starts with this prefix.
    Write("lib/.sentrel.yaml", "InheritParentConfig: true\nChecks: [type\n");
    const ProcessResult malformed = Check({});
    EXPECT_EQ(malformed.exitCode, 2);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(
        malformed.err.rfind(
            "sentrel check: " + (root_ / "lib/.sentrel.yaml").string() + ":2:14: Checks: ", 0),
        0u)
        << malformed.err;

    // An unknown key only warns, with its position 3:1. The unknown rule in WarningsAsErrors is
    // what makes the run exit 2.
    Write("lib/.sentrel.yaml", "Checks: type\nWarningsAsErrors: nothing.9\nColour: blue\n");
    const ProcessResult unknown = Check({});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "sentrel check: warning: " + (root_ / "lib/.sentrel.yaml").string() +
                               ":3:1: unknown key 'Colour' ignored\n"
                               "sentrel check: WarningsAsErrors: unknown rule 'nothing.9' (in " +
                               (root_ / "lib/.sentrel.yaml").string() + ")\n");
}

}  // namespace
}  // namespace Qor::Sentrel
