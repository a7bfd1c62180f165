/*
 * Tests RunDumpCfg in-process, capturing its output in two string streams. Each test gets a fresh
 * scratch directory, and Write drops sources there. The exit codes exercised are 0 for success, 1
 * when a unit fails to compile or is missing (graphs of the functions that did compile are still
 * written) and 2 for usage errors. Run resets both streams before each call, so a test that runs
 * the command several times checks only the latest output. The cases cover text and dot output,
 * --function filtering, functions from system headers, --stats and finding a compilation database
 * with or without -p.
 */
#include "tools/sentrel/DumpCfgCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/ScratchDirectory.h"

namespace Qor::Sentrel {
namespace {

class DumpCfgCommandTest : public ::testing::Test {
protected:
    void SetUp() override { directory_ = Testing::FreshTestDirectory("sentrel-dump-cfg"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Opened in text mode, unlike other fixtures; the full path is returned for use as an
    // argument.
    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = directory_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    int Run(const std::vector<std::string>& arguments) {
        out_.str("");
        err_.str("");
        return RunDumpCfg(arguments, out_, err_);
    }

    std::filesystem::path directory_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(DumpCfgCommandTest, WritesTextOrDotForMatchingFunctions) {
    std::string file = Write("unit.cpp",
                             "#include <vector>\n"
                             "int first(int a) { return a + 1; }\n"
                             "int second(std::vector<int>& v) { return v.size(); }\n"
                             "#ifdef EXTRA\nint third() { return 3; }\n#endif\n");
    // -DEXTRA after "--" reaches the compiler, so the #ifdef'd third() exists and is dumped.
    ASSERT_EQ(Run({file, "--", "-std=c++20", "-DEXTRA"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("Cfg for first"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Cfg for second"), std::string::npos);
    EXPECT_NE(out_.str().find("Cfg for third"), std::string::npos);
    // System-header functions only on request.
    EXPECT_EQ(out_.str().find("Cfg for std::vector<int>::size"), std::string::npos);

    // The --function regex is searched, not matched whole: "^sec" selects second and not first.
    ASSERT_EQ(Run({"--format=dot", "--function=^sec", file, "--", "-std=c++20"}), 0) << err_.str();
    EXPECT_EQ(out_.str().find("digraph \"first\""), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("digraph \"second\""), std::string::npos) << out_.str();

    // --system-functions is needed for std::vector<int>::size to appear, and --stats writes its
    // "functions: " line to err, not out.
    ASSERT_EQ(Run({"--stats", "--function=size", "--system-functions", file, "--", "-std=c++20"}),
              0);
    EXPECT_NE(out_.str().find("Cfg for std::vector<int>::size"), std::string::npos);
    EXPECT_NE(err_.str().find("functions: "), std::string::npos) << err_.str();
}

TEST_F(DumpCfgCommandTest, GraphsTheDotWriterRefusesAreNamed) {
    // The dot writer needs a target for every call; an indirect call has none.
    std::string file = Write("indirect.cpp",
                             "int direct(int a) { return a; }\n"
                             "int indirect(int (*f)(int)) { return f(1); }\n");
    // A function the dot writer cannot draw is replaced by a "// indirect: cannot be written: "
    // comment and the exit code stays 0. The text format, by contrast, shows the call as
    // "<indirect>".
    ASSERT_EQ(Run({"--format=dot", file, "--"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("digraph \"direct\""), std::string::npos);
    EXPECT_EQ(out_.str().find("digraph \"indirect\""), std::string::npos);
    EXPECT_NE(out_.str().find("// indirect: cannot be written: "), std::string::npos) << out_.str();
    ASSERT_EQ(Run({file, "--"}), 0);
    EXPECT_NE(out_.str().find("<indirect>"), std::string::npos) << out_.str();
}

TEST_F(DumpCfgCommandTest, CompileErrorsFailButGraphsAreStillWritten) {
    std::string file =
        Write("broken.cpp", "int fine() { return 1; }\nint broken() { return x; }\n");
    EXPECT_EQ(Run({file, "--", "-std=c++20"}), 1);
    EXPECT_NE(out_.str().find("Cfg for fine"), std::string::npos);
    EXPECT_NE(err_.str().find("broken.cpp:2:"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("error:"), std::string::npos);

    EXPECT_EQ(Run({(directory_ / "missing.cpp").string(), "--"}), 1);
    EXPECT_NE(err_.str().find("missing.cpp"), std::string::npos) << err_.str();
}

TEST_F(DumpCfgCommandTest, UsageErrors) {
    std::string file = Write("unit.cpp", "int f() { return 0; }\n");
    // Each case must exit 2 with a message: no arguments, an unknown format, an invalid regex,
    // zero jobs, an unknown option, and -p naming a directory that does not exist.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {},
             {"--format=svg", file, "--"},
             {"--function=(", file, "--"},
             {"--jobs=0", file, "--"},
             {"--bogus", file},
             {"-p", (directory_ / "nowhere").string(), file},
         }) {
        // The first argument identifies the failing case; the empty case prints nothing.
        EXPECT_EQ(Run(arguments), 2) << (arguments.empty() ? "" : arguments.front());
        EXPECT_FALSE(err_.str().empty());
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("--function=REGEX"), std::string::npos);
}

TEST_F(DumpCfgCommandTest, ReadsACompilationDatabase) {
    std::string file = Write("db.cpp", "int g() { return VALUE; }\n");
    // The database supplies -DVALUE=7, so the dump shows the constant 7. Without that define, g()
    // would not compile.
    Write("compile_commands.json",
          "[{\"directory\": \"" + directory_.string() +
              "\", \"file\": \"db.cpp\", "
              "\"arguments\": [\"clang++\", \"-std=c++17\", \"-DVALUE=7\", \"-c\", \"db.cpp\", "
              "\"-o\", \"db.o\"]}]\n");
    ASSERT_EQ(Run({"-p", directory_.string()}), 0) << err_.str();
    EXPECT_NE(out_.str().find("=7 "), std::string::npos) << out_.str();
    // Found beside the file without -p.
    ASSERT_EQ(Run({file}), 0) << err_.str();
    EXPECT_NE(out_.str().find("=7 "), std::string::npos) << out_.str();
}

}  // namespace
}  // namespace Qor::Sentrel
