// --query-driver, --extra-arg and --extra-arg-before, end to end: compilation
// databases that name GCC or a stand-in compiler script.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/ScratchDirectory.h"
#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// Compiles only as C++17 or later: std::optional is empty before.
constexpr const char* kNeedsCxx17 = R"(#include <optional>
int value(std::optional<int> given) {
    int fallback = 0;
    return given.value_or(fallback);
}
int pick(int* p) { return *(p + 1); }
)";

// Each test gets a fresh directory holding its sources, compilation database and any compiler
// script. Sentrel runs with that directory as both the -p location and the working directory, and
// TearDown deletes all of it.
class CompileCommandOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { directory_ = Testing::FreshTestDirectory("sentrel-commands"); }
    void TearDown() override { fs::remove_all(directory_); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = directory_ / name;
        // Binary mode writes the text without newline translation, so the files match the source
        // byte for byte.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // compile_commands.json with one entry per (compiler and flags, file).
    void WriteDatabase(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::ostringstream json;
        json << "[";
        for (const auto& [command, file] : entries) {
            // tellp is 1 right after the opening bracket, so only later entries get a leading
            // comma; for example, three entries give "[\n{...},\n{...},\n{...}\n]". Paths and
            // commands are inserted without JSON escaping, so they must not contain quotes or
            // backslashes.
            json << (json.tellp() > 1 ? ",\n" : "\n") << R"({"directory": ")" << directory_.string()
                 << R"(", "command": ")" << command << " -c " << file << R"(", "file": ")" << file
                 << R"("})";
        }
        json << "\n]\n";
        Write("compile_commands.json", json.str());
    }
    // A stand-in compiler: logs each run's arguments to `log`, prints the
    // macro dump and verbose log of a GCC-like compiler defaulting to C++17.
    std::string WriteFakeCompiler(const std::string& name, const std::string& log) {
        // The script appends its whole argument list as one log line, so each line records one
        // query. It prints the __cplusplus line on stdout and the Target line on stderr, and chmod
        // 0755 makes it executable.
        const std::string path =
            Write(name, "#!/bin/sh\necho \"$@\" >> '" + (directory_ / log).string() +
                            "'\n"
                            "echo '#define __cplusplus 201703L'\n"
                            "echo 'Target: x86_64-linux-gnu' >&2\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::vector<std::string> LogLines(const std::string& log) {
        std::ifstream in(directory_ / log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    ProcessResult Check(std::vector<std::string> arguments) {
        // Prepends the subcommand, --quiet and -p so tests pass only their own options. The vector
        // is taken by value, so the insert leaves the caller's list alone.
        arguments.insert(arguments.begin(), {"check", "--quiet", "-p", directory_.string()});
        return RunSentrel(arguments, directory_.string());
    }

    fs::path directory_;
};

// A database as GCC's build configuration writes it: no -std=, since GCC's
// default already is C++17. Clang's default is older.
TEST_F(CompileCommandOptionsTest, AGccDatabaseCompilesWithTheQueriedDefaults) {
    if (!fs::exists("/usr/bin/g++")) {
        GTEST_SKIP() << "no /usr/bin/g++";
    }
    Write("unit.cpp", kNeedsCxx17);
    Write("other.cpp", kNeedsCxx17);
    WriteDatabase({{"/usr/bin/g++ -O2", "unit.cpp"}, {"/usr/bin/g++ -O2", "other.cpp"}});

    // Without --query-driver, the g++ command is checked with Clang's older default standard.
    // std::optional then fails, so the unit is reported as not compiling, with the driver hint,
    // and the exit code is 2.
    const ProcessResult plain = Check({});
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_NE(plain.err.find("unit.cpp: error: the translation unit did not compile; its findings "
                             "may be incomplete (the command names 'g++', not Clang: "
                             "--query-driver may help"),
              std::string::npos)
        << plain.err;

    // The glob matches /usr/bin/g++, so its C++17 default is applied and both units compile.
    // Stderr stays empty, and exit code 1 comes with a warning at the + inside pick's *(p + 1) in
    // each file.
    const ProcessResult queried = Check({"--query-driver=/usr/bin/*g++*"});
    EXPECT_EQ(queried.exitCode, 1) << queried.err;
    EXPECT_EQ(queried.err, "");
    EXPECT_NE(queried.out.find("unit.cpp:6:31: warning: Don't use pointer arithmetic"),
              std::string::npos)
        << queried.out;
    EXPECT_NE(queried.out.find("other.cpp:6:31: warning: Don't use pointer arithmetic"),
              std::string::npos)
        << queried.out;
}

TEST_F(CompileCommandOptionsTest, OnlyCompilersTheGlobsAllowAreRunOncePerDistinctFlags) {
    const std::string compiler = WriteFakeCompiler("fake-g++", "runs.log");
    Write("a.cpp", kNeedsCxx17);
    Write("b.cpp", kNeedsCxx17);
    Write("c.cpp", kNeedsCxx17);
    WriteDatabase({{compiler + " -O2 -DA", "a.cpp"},
                   {compiler + " -O0", "b.cpp"},
                   {compiler + " -stdlib=libstdc++", "c.cpp"}});

    // Neither glob set matches the script's path: the first names another directory, and the
    // second needs clang in the name or a /usr prefix. An unmatched compiler is not run at all, so
    // the log stays empty and the units fail as in the plain g++ case.
    for (const char* globs : {"--query-driver=/nowhere/*", "--query-driver=*clang*,/usr/*"}) {
        const ProcessResult refused = Check({globs});
        EXPECT_EQ(refused.exitCode, 2) << globs;
        EXPECT_TRUE(LogLines("runs.log").empty()) << globs << ": the compiler was run";
        EXPECT_EQ(refused.err.find("--query-driver may help"), std::string::npos) << refused.err;
    }

    // Globs are comma separated, and one match is enough. The three commands differ in -O and -D,
    // which are left out of the query, and in -stdlib, which is kept. So the script runs twice:
    // a.cpp and b.cpp share the first query, and c.cpp needs its own.
    const ProcessResult allowed = Check({"--query-driver=/nowhere/*,*/fake-g++"});
    EXPECT_EQ(allowed.exitCode, 1) << allowed.err;
    EXPECT_EQ(allowed.err, "");
    // Optimisation and macros do not matter; the standard library choice does.
    EXPECT_EQ(
        LogLines("runs.log"),
        (std::vector<std::string>{"-E -dM -v -x c++ -", "-E -dM -v -x c++ -stdlib=libstdc++ -"}));
}

TEST_F(CompileCommandOptionsTest, TheCommandsOwnStandardWinsOverTheQueriedOne) {
    const std::string compiler = WriteFakeCompiler("fake-g++", "runs.log");
    Write("a.cpp", kNeedsCxx17);
    WriteDatabase({{compiler + " -std=c++14", "a.cpp"}});
    // The query forwards -std=c++14, and the command's own -std then overrides the C++17 that the
    // script reports. std::optional is therefore missing and the unit fails with exit code 2.
    const ProcessResult checked = Check({"--query-driver=*fake-g++"});
    EXPECT_EQ(checked.exitCode, 2);
    EXPECT_NE(checked.err.find("a.cpp: error: the translation unit did not compile; its findings "
                               "may be incomplete\n"),
              std::string::npos)
        << checked.err;
    EXPECT_EQ(LogLines("runs.log"), std::vector<std::string>{"-E -dM -v -x c++ -std=c++14 -"});
}

TEST_F(CompileCommandOptionsTest, ACompilerThatFailsIsSaidAndItsUnitsCheckedAsTheyAre) {
    const std::string compiler = Write("broken-cc", "#!/bin/sh\nexit 3\n");
    ::chmod(compiler.c_str(), 0755);
    Write("a.cpp", "int f(int* p) { return *(p + 1); }\n");
    WriteDatabase({{compiler, "a.cpp"}});
    // The script exits with status 3 and prints nothing. That failure goes to stderr with its
    // status, and the unit is then checked with its command as written. a.cpp needs no newer
    // standard, so it compiles and its warning gives exit code 1.
    const ProcessResult checked = Check({"--query-driver=*/broken-cc"});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_EQ(checked.err,
              "sentrel check: --query-driver: cannot query '" + compiler + "': exit status 3\n");
}

TEST_F(CompileCommandOptionsTest, ExtraArgumentsGoBeforeAndAfterTheCommandsOwn) {
    Write("a.cpp", R"(static_assert(BEFORE == 1, "the command's -D comes after --extra-arg-before");
#ifdef AFTER
#error "--extra-arg comes after the command's -D"
#endif
int f(int* p) { return *(p + 1); }
)");
    WriteDatabase({{"clang++ -DBEFORE=1 -DAFTER=1", "a.cpp"}});
    // The static_assert holds only if -UBEFORE comes before the command's -DBEFORE=1, which
    // defines it again. The #error is skipped only if -UAFTER comes after -DAFTER=1 and removes
    // it. Repeated --extra-arg values are all applied, and the warning in f gives exit code 1.
    const ProcessResult checked =
        Check({"--extra-arg-before=-UBEFORE", "--extra-arg=-UAFTER", "--extra-arg=-Wall"});
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    EXPECT_EQ(checked.err, "");
}

// dump-cfg reads units as check does.
TEST_F(CompileCommandOptionsTest, DumpCfgTakesTheSameOptions) {
    const std::string compiler = WriteFakeCompiler("fake-g++", "runs.log");
    Write("a.cpp", kNeedsCxx17);
    Write("b.cpp", R"(static_assert(BEFORE == 1, "the command's -D comes after --extra-arg-before");
int g() { return AFTER; }
)");
    // a.cpp goes through the queried script. b.cpp is a plain Clang command that compiles only
    // when the extra arguments are ordered as in check.
    WriteDatabase({{compiler, "a.cpp"}, {"clang++ -DBEFORE=1", "b.cpp"}});
    auto dump = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"dump-cfg", "-p", directory_.string()});
        return RunSentrel(options, directory_.string());
    };
    const ProcessResult plain = dump({});
    // Without options, a.cpp lacks C++17 and b.cpp lacks AFTER, so neither unit compiles and
    // dump-cfg exits with 1.
    EXPECT_EQ(plain.exitCode, 1) << plain.err;
    // With the query and both extra arguments, both units compile. --function keeps only functions
    // named exactly value or g, and the "Cfg for g\n" check shows the name is matched whole.
    const ProcessResult adjusted = dump({"--query-driver=*/fake-g++", "--extra-arg-before=-UBEFORE",
                                         "--extra-arg=-DAFTER=2", "--function=^(value|g)$"});
    EXPECT_EQ(adjusted.exitCode, 0) << adjusted.err;
    EXPECT_EQ(adjusted.err, "");
    EXPECT_NE(adjusted.out.find("Cfg for value"), std::string::npos) << adjusted.out;
    EXPECT_NE(adjusted.out.find("Cfg for g\n"), std::string::npos) << adjusted.out;
    // Only a.cpp's command names the script, and it has no flags, so exactly one query runs.
    EXPECT_EQ(LogLines("runs.log"), std::vector<std::string>{"-E -dM -v -x c++ -"});
    EXPECT_EQ(dump({"--query-driver=/usr/bin/["}).exitCode, 2);
}

TEST_F(CompileCommandOptionsTest, AMalformedGlobIsAUsageError) {
    Write("a.cpp", "int x = 0;\n");
    WriteDatabase({{"clang++", "a.cpp"}});
    // An unclosed bracket and a list made only of empty globs are both usage errors: exit code 2,
    // with a message naming the subcommand and the option.
    for (const char* globs : {"--query-driver=/usr/bin/[", "--query-driver=,"}) {
        const ProcessResult checked = Check({globs});
        EXPECT_EQ(checked.exitCode, 2) << globs;
        EXPECT_NE(checked.err.find("sentrel check: "), std::string::npos) << checked.err;
        EXPECT_NE(checked.err.find("--query-driver"), std::string::npos) << checked.err;
    }
}

}  // namespace
}  // namespace Qor::Sentrel
