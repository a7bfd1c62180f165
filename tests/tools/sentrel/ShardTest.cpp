// --shard=K/N, end to end: the parts of a project together check every unit
// once; malformed values are usage errors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ShardTest, ThreeShardsTogetherReportWhatOneRunReports) {
    const fs::path directory =
        fs::temp_directory_path() / ("sentrel-shard-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "unit" + std::to_string(i) + ".cpp";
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
        arguments.insert(arguments.end(), {"--", "-std=c++17"});
        return RunSentrel(arguments, directory.string());
    };
    const ProcessResult whole = run("");
    EXPECT_EQ(whole.exitCode, 1) << whole.err;
    ASSERT_EQ(Lines(whole.out).size(), 9u) << whole.out;

    std::vector<std::string> together;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const ProcessResult part = run(shard);
        EXPECT_LE(part.exitCode, 1) << shard << ": " << part.err;
        EXPECT_EQ(part.err, "") << shard;
        EXPECT_LT(Lines(part.out).size(), 9u) << shard << " checked every unit";
        const std::vector<std::string> lines = Lines(part.out);
        together.insert(together.end(), lines.begin(), lines.end());
        // The split is stable: the same part again gives the same units.
        EXPECT_EQ(run(shard).out, part.out) << shard;
    }
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, Lines(whole.out));
    fs::remove_all(directory);
}

TEST(ShardTest, MalformedShardsAreUsageErrors) {
    for (const char* shard : {"0/3", "4/3", "1/0", "a/b", "1", "1/3/4", "-1/3", "/3", ""}) {
        const ProcessResult checked =
            RunSentrel({"check", std::string("--shard=") + shard, "x.cpp", "--"});
        EXPECT_EQ(checked.exitCode, 2) << shard;
        EXPECT_NE(checked.err.find("--shard"), std::string::npos) << shard << ": " << checked.err;
    }
}

}  // namespace
}  // namespace Qor::Sentrel
