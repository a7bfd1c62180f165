// --shard=K/N and merge-sarif, end to end: the parts of a project together
// check every unit once and their merged SARIF logs are the log of one run;
// malformed values are usage errors.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// Splits the text on newlines. A last line without a newline is still returned, and no empty
// trailing entry is added.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Nine units give nine output lines in one run. Each shard must print fewer lines, and the sorted
// union of the three shards must equal the whole run's lines.
TEST(ShardTest, ThreeShardsTogetherReportWhatOneRunReports) {
    const fs::path directory =
        fs::temp_directory_path() / ("sentrel-shard-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "unit" + std::to_string(i) + ".cpp";
        // Each function dereferences pointer arithmetic, so every unit has something to report,
        // which gives the nine lines expected below.
        std::ofstream(directory / name)
            << "int f" << i << "(int* p) { return *(p + " << i << "); }\n";
        files.push_back(name);
    }
    auto run = [&](const std::string& shard) {
        std::vector<std::string> arguments = {"check", "--quiet"};
        if (!shard.empty()) {
            arguments.push_back("--shard=" + shard);
        }
        arguments.insert(arguments.end(), files.begin(), files.end());
        // Everything after -- is compile flags, applied to every listed file.
        arguments.insert(arguments.end(), {"--", "-std=c++17"});
        return RunSentrel(arguments, directory.string());
    };
    const ProcessResult whole = run("");
    // Exit code 1 here goes with a run that printed findings.
    EXPECT_EQ(whole.exitCode, 1) << whole.err;
    ASSERT_EQ(Lines(whole.out).size(), 9u) << whole.out;

    std::vector<std::string> together;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const ProcessResult part = run(shard);
        // A shard may exit 0 or 1 depending on whether its units have findings, but nothing
        // higher.
        EXPECT_LE(part.exitCode, 1) << shard << ": " << part.err;
        EXPECT_EQ(part.err, "") << shard;
        EXPECT_LT(Lines(part.out).size(), 9u) << shard << " checked every unit";
        const std::vector<std::string> lines = Lines(part.out);
        together.insert(together.end(), lines.begin(), lines.end());
        // The split is stable: the same part again gives the same units.
        EXPECT_EQ(run(shard).out, part.out) << shard;
    }
    // Sorting removes any dependence on the order the shard outputs were collected. The whole
    // run's lines are compared unsorted, so they must already come in sorted order.
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, Lines(whole.out));
    fs::remove_all(directory);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Units sharing a header (its findings come from every unit that includes it),
// findings whose region starts before their point, a macro, a const
// suggestion with its fix, a file outside the source root.
TEST(ShardTest, MergedSarifOfThreeShardsIsTheLogOfOneRun) {
    const fs::path directory =
        fs::temp_directory_path() / ("sentrel-merge-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory / "src");
    fs::create_directories(directory / "outside");
    // The macro AT and the cast of 2.5 sit in a header that every unit includes, so every shard
    // reports them. The merged log must still equal the single run's log.
    std::ofstream(directory / "src/shared.h")
        << "#define AT(p, i) (*((p) + (i)))\n"
           "inline int Shared(int* p) { return AT(p, 1) + (int)2.5; }\n";
    std::ofstream(directory / "outside/far.h") << "inline int Far(int* p) { return p[3]; }\n";
    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "src/unit" + std::to_string(i) + ".cpp";
        std::ofstream(directory / name)
            << "#include \"shared.h\"\n#include \"../outside/far.h\"\n"
            << "struct S" << i << " { int n; int Get() { return n; } };\n"
            << "int f" << i << "(int* p) { int a[4] = {}; return *(p + " << i << ") + a[" << i
            << "] + AT(p, 2) + *(a + 1); }\n";
        files.push_back(name);
    }
    // Every run uses the same flags except the shard and the output file, so the whole log and the
    // parts differ only in which units they checked.
    auto run = [&](const std::string& shard, const std::string& output) {
        std::vector<std::string> arguments = {"check",
                                              "--quiet",
                                              "--format=sarif",
                                              "--output=" + output,
                                              "--checks=bounds,type,const",
                                              "--header-filter=.*",
                                              "--sarif-root=src"};
        if (!shard.empty()) {
            arguments.push_back("--shard=" + shard);
        }
        arguments.insert(arguments.end(), files.begin(), files.end());
        arguments.insert(arguments.end(), {"--", "-std=c++17"});
        return RunSentrel(arguments, directory.string());
    };
    const ProcessResult whole = run("", "whole.sarif");
    ASSERT_EQ(whole.exitCode, 1) << whole.err;
    std::vector<std::string> merge = {"merge-sarif", "merged.sarif"};
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        // shard[0] is the shard's digit, giving part1.sarif to part3.sarif.
        const std::string name = std::string("part") + shard[0] + ".sarif";
        const ProcessResult part = run(shard, name);
        ASSERT_LE(part.exitCode, 1) << shard << ": " << part.err;
        merge.push_back(name);
    }
    // merge-sarif takes the output file first, then the input logs.
    ProcessResult merged = RunSentrel(merge, directory.string());
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    const std::string expected = ReadFile(directory / "whole.sarif");
    EXPECT_NE(expected.find("\"point\""), std::string::npos) << "no region before its point";
    EXPECT_NE(expected.find("file://"), std::string::npos) << "no file outside the root";
    // The merged text must be byte for byte what one run writes, not just an equivalent log.
    EXPECT_EQ(ReadFile(directory / "merged.sarif"), expected);

    // In any order, merged again with a part it holds, into one of its inputs.
    merged = RunSentrel(
        {"merge-sarif", "part2.sarif", "part3.sarif", "merged.sarif", "part2.sarif", "part1.sarif"},
        directory.string());
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    // part2.sarif was both an input and the output, and it was given twice. The result still
    // equals the whole run, so repeated and already-merged inputs add nothing.
    EXPECT_EQ(ReadFile(directory / "part2.sarif"), expected);

    // Logs that cannot be merged.
    std::ofstream(directory / "broken.sarif") << "{\"version\": \"2.1.0\", \"runs\": [";
    std::ofstream(directory / "two.sarif") << "{\"version\": \"2.1.0\", \"runs\": [{}, {}]}";
    ASSERT_EQ(run("1/3", "elsewhere.sarif").exitCode, 1);
    std::string other = ReadFile(directory / "elsewhere.sarif");
    // Rewrites the six characters /src/" as /lib/", so this log differs from a good shard log only
    // in its source root.
    other.replace(other.find("/src/\""), 6, "/lib/\"");
    std::ofstream(directory / "elsewhere.sarif") << other;
    // Each bad input is merged after whole.sarif, so the root mismatch is reported against
    // whole.sarif.
    const std::pair<const char*, const char*> failures[] = {
        {"broken.sarif", "broken.sarif: "},
        {"two.sarif", "two.sarif: not a SARIF 2.1.0 log of one run"},
        {"elsewhere.sarif", "elsewhere.sarif: another source root than whole.sarif"},
        {"missing.sarif", "cannot read 'missing.sarif'"},
    };
    for (const auto& [input, says] : failures) {
        const ProcessResult failed =
            RunSentrel({"merge-sarif", "out.sarif", "whole.sarif", input}, directory.string());
        // Every failing merge exits with 2.
        EXPECT_EQ(failed.exitCode, 2) << input;
        EXPECT_NE(failed.err.find(says), std::string::npos) << failed.err;
        // The only newline must be the last character, so the error is exactly one line.
        EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
    }
    // An output file with no input logs is also exit 2.
    EXPECT_EQ(RunSentrel({"merge-sarif", "out.sarif"}, directory.string()).exitCode, 2);

    // The merged log validates against the SARIF 2.1.0 schema, where the
    // validator can be had (exit 2: npm or the install is missing).
    if (std::system("command -v npm >/dev/null 2>&1") == 0) {
        const std::string command = std::string(SENTREL_SOURCE_DIR) + "/scripts/validate-sarif " +
                                    (directory / "merged.sarif").string() + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 1) << "the merged log does not validate: run " << command;
    }
    fs::remove_all(directory);
}

TEST(ShardTest, MalformedShardsAreUsageErrors) {
    // Each value breaks the K/N form: K out of 1 to N, N of zero, not numbers, a missing or extra
    // slash, a sign, a missing K, or nothing at all. Each must exit 2 with an error that names
    // --shard.
    for (const char* shard : {"0/3", "4/3", "1/0", "a/b", "1", "1/3/4", "-1/3", "/3", ""}) {
        const ProcessResult checked =
            RunSentrel({"check", std::string("--shard=") + shard, "x.cpp", "--"});
        EXPECT_EQ(checked.exitCode, 2) << shard;
        EXPECT_NE(checked.err.find("--shard"), std::string::npos) << shard << ": " << checked.err;
    }
}

}  // namespace
}  // namespace Qor::Sentrel
