// --line-filter and --diff, end to end: only the units that read a changed
// file are checked, only findings on the changed lines are reported, and
// malformed filters and diffs are one-line usage errors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// a.cpp includes h.h; b.cpp does not compile, so a run that checks it exits 2.
class ChangedLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("sentrel-changed-" + std::to_string(::getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "src");
        std::ofstream(directory_ / "src/h.h") << "inline int g(int* p) { return *(p + 1); }\n";
        std::ofstream(directory_ / "src/a.cpp") << "#include \"h.h\"\n"
                                                   "int a2(int* p) { return *(p + 2); }\n"
                                                   "int a3(int* p) { return *(p + 3); }\n";
        std::ofstream(directory_ / "src/b.cpp") << "int b1(int* p) { return *(p + 1) }\n";
        const std::string dir = directory_.string();
        std::ofstream(directory_ / "compile_commands.json")
            << "[{\"directory\":\"" << dir
            << "\",\"file\":\"src/a.cpp\",\"command\":\"clang++ -std=c++17 -c src/a.cpp\"},"
            << "{\"directory\":\"" << dir
            << "\",\"file\":\"src/b.cpp\",\"command\":\"clang++ -std=c++17 -c src/b.cpp\"}]\n";
    }
    void TearDown() override { fs::remove_all(directory_); }

    ProcessResult Check(std::vector<std::string> options, const std::string& input = "") {
        std::vector<std::string> arguments = {"check", "-p", ".", "--quiet",
                                              "--header-filter=h\\.h"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunSentrel(arguments, directory_.string(), input);
    }

    // "FILE:LINE" of each finding.
    static std::string Places(const std::string& report) {
        std::istringstream in(report);
        std::string places;
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find(':');
            const std::size_t second = line.find(':', first + 1);
            places += (places.empty() ? "" : " ") + line.substr(0, second);
        }
        return places;
    }

    fs::path directory_;
};

TEST_F(ChangedLinesTest, LineFilterReportsOnlyItsLinesAndChecksOnlyUnitsReadingItsFiles) {
    struct Case {
        const char* filter;
        const char* places;
    };
    const Case cases[] = {
        {R"([{"name":"a.cpp","lines":[[3,3]]}])", "src/a.cpp:3"},
        {R"([{"name":"a.cpp","lines":[[1,2],[3,9]]}])", "src/a.cpp:2 src/a.cpp:3"},
        {R"([{"name":"src/a.cpp"}])", "src/a.cpp:2 src/a.cpp:3"},
        {R"([{"name":"src/a.cpp","lines":[]}])", "src/a.cpp:2 src/a.cpp:3"},
        // A header selects the units that include it.
        {R"([{"name":"h.h"}])", "src/h.h:1"},
        // The first entry that names a file decides for it.
        {R"([{"name":"a.cpp","lines":[[2,2]]},{"name":"src/a.cpp"}])", "src/a.cpp:2"},
        {R"([{"name":"a.cpp","lines":[[9,5]]}])", ""},
        {R"([{"name":"other.cpp"}])", ""},
        {"[]", ""},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Check({std::string("--line-filter=") + c.filter});
        EXPECT_EQ(Places(result.out), c.places) << c.filter;
        EXPECT_EQ(result.exitCode, *c.places == '\0' ? 0 : 1) << c.filter << ": " << result.err;
        EXPECT_EQ(result.err, "") << c.filter;
    }
    // A unit the filter names is checked: b.cpp does not compile.
    const ProcessResult broken = Check({R"(--line-filter=[{"name":"b.cpp"}])"});
    EXPECT_EQ(broken.exitCode, 2) << broken.err;
    EXPECT_NE(broken.err.find("b.cpp"), std::string::npos) << broken.err;
}

TEST_F(ChangedLinesTest, DiffSelectsChangedUnitsAndLines) {
    const std::string sourceChange =
        "diff --git a/src/a.cpp b/src/a.cpp\n"
        "index 1111111..2222222 100644\n"
        "--- a/src/a.cpp\n"
        "+++ b/src/a.cpp\n"
        "@@ -3 +3 @@\n"
        "-int a3(int* p) { return *(p + 4); }\n"
        "+int a3(int* p) { return *(p + 3); }\n";
    ProcessResult result = Check({"--diff"}, sourceChange);
    EXPECT_EQ(Places(result.out), "src/a.cpp:3");
    EXPECT_EQ(result.exitCode, 1) << result.err;

    // Only the header changed: the unit including it is checked, b.cpp is not.
    const std::string headerChange =
        "--- a/src/h.h\n"
        "+++ b/src/h.h\n"
        "@@ -0,0 +1 @@\n"
        "+inline int g(int* p) { return *(p + 1); }\n";
    result = Check({"--diff"}, headerChange);
    EXPECT_EQ(Places(result.out), "src/h.h:1");
    EXPECT_EQ(result.exitCode, 1) << result.err;

    // Lines only removed, a removed file, or no diff at all: nothing to check.
    for (const char* nothing : {"--- a/src/a.cpp\n+++ b/src/a.cpp\n@@ -2 +1,0 @@\n-int x;\n",
                                "--- a/src/b.cpp\n+++ /dev/null\n@@ -1 +0,0 @@\n-int b;\n", ""}) {
        result = Check({"--diff"}, nothing);
        EXPECT_EQ(result.out, "") << nothing;
        EXPECT_EQ(result.exitCode, 0) << nothing << result.err;
    }

    // A change to b.cpp checks it.
    result = Check({"--diff"}, "--- a/src/b.cpp\n+++ b/src/b.cpp\n@@ -1 +1 @@\n-x\n+y\n");
    EXPECT_EQ(result.exitCode, 2) << result.err;
}

// With an IR cache, the files a unit read when it was cached decide whether a
// header change concerns it; without one the unit is preprocessed, and one
// that cannot be is checked.
TEST_F(ChangedLinesTest, TheIrCacheKnowsWhichUnitsReadAHeader) {
    const std::string headerChange = "+++ b/src/h.h\n@@ -1 +1 @@\n-x\n+y\n";
    EXPECT_EQ(Check({"--ir-cache=cache"}).exitCode, 2);  // b.cpp does not compile
    std::ofstream(directory_ / "src/b.cpp", std::ios::app) << "#include \"missing.h\"\n";

    ProcessResult result = Check({"--diff"}, headerChange);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("missing.h"), std::string::npos) << result.err;

    result = Check({"--diff", "--ir-cache=cache"}, headerChange);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(Places(result.out), "src/h.h:1");
}

TEST_F(ChangedLinesTest, MalformedFiltersAndDiffsAreOneLineUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        std::string input;
        const char* says;
    };
    const Case cases[] = {
        {{"--line-filter=[{\"name\":"}, "", "invalid --line-filter"},
        {{"--line-filter={\"name\":\"a.cpp\"}"}, "", "expected an array"},
        {{"--line-filter=[{\"name\":1}]"}, "", "entry 1: \"name\""},
        {{"--line-filter=[{\"lines\":[[1,2]]}]"}, "", "\"name\" is missing"},
        {{"--line-filter=[{\"name\":\"a\",\"lines\":[[1]]}]"}, "", "line range"},
        {{"--line-filter=[{\"name\":\"a\",\"lines\":[[0,2]]}]"}, "", "line range"},
        {{"--line-filter=[{\"name\":\"a\",\"line\":[[1,2]]}]"}, "", "unknown key \"line\""},
        {{"--line-filter=" + std::string(300, '[')}, "", "nested too deeply"},
        {{"--line-filter=[]", "--diff"}, "", "cannot be given together"},
        {{"--diff"}, "not a diff\n", "no \"+++\" line"},
        {{"--diff"}, "@@ -1 +1 @@\n-a\n+b\n", "line 1: a hunk before"},
        {{"--diff"}, "+++ b/a.cpp\n@@ -1 +x @@\n", "line 2: malformed hunk header"},
        {{"--diff"}, "+++ b/a.cpp\n@@ -1,2 +1,2 @@\n-a\n+b\n", "ends inside a hunk"},
        {{"--diff"}, "+++ b/a.cpp\n@@ -1 +1 @@\n-a\n-b\n", "line 4: the hunk is shorter"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Check(c.options, c.input);
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_EQ(result.out, "") << c.says;
    }
}

}  // namespace
}  // namespace Qor::Sentrel
