// `sentrel check --fix`: every fix that the const findings carry is applied
// and the result still compiles. The annotated const corpus is fixed in a
// scratch copy and compiled with clang; so is a small project whose functions
// are declared in a header.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/tools/sentrel/ScratchDirectory.h"
#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// SENTREL_SOURCE_DIR comes from the build; the corpus is read under tests/corpus.
const fs::path kSource = SENTREL_SOURCE_DIR;

class FixCommandTest : public ::testing::Test {
protected:
    void SetUp() override { directory_ = Testing::FreshTestDirectory("sentrel-fix"); }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(directory_ / name, std::ios::binary) << text;
        return directory_ / name;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Whether clang accepts `file` (warnings aside).
    static bool Compiles(const fs::path& file, std::string& diagnostics) {
        const fs::path log = file.string() + ".log";
        const std::string command = "clang++ -std=c++20 -fsyntax-only -w '" + file.string() +
                                    "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        diagnostics = Read(log);
        return status == 0;
    }
    // The number N of "applied N fixes".
    static int Applied(const std::string& err) {
        std::smatch match;
        static const std::regex applied(R"(applied (\d+) fixes)");
        return std::regex_search(err, match, applied) ? std::stoi(match[1].str()) : -1;
    }

    fs::path directory_;
};

// The "// settings: A=B" of a corpus file's first line, as --setting options.
std::vector<std::string> SettingOptions(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> options;
    const std::string marker = "// settings:";
    if (line.rfind(marker, 0) == 0) {
        std::istringstream words(line.substr(marker.size()));
        for (std::string setting; words >> setting;) {
            options.push_back("--setting=" + setting);
        }
    }
    return options;
}

// Every const_*.cpp of the corpus is fixed in a scratch copy, never in the source tree. The run
// still exits 1 because it reports the findings it fixes. Each copy must have at least one fix
// applied, none refused, and must still compile.
TEST_F(FixCommandTest, EveryFixOfTheConstCorpusCompiles) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "tests/corpus")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("const_", 0) != 0 || entry.path().extension() != ".cpp") {
            continue;
        }
        SCOPED_TRACE(name);
        ++files;
        const fs::path copy = directory_ / name;
        // The settings are read from the copy, whose first line is the same as the corpus file's.
        fs::copy_file(entry.path(), copy);
        std::vector<std::string> arguments = {"check", "--checks=const", "--fix"};
        for (const std::string& option : SettingOptions(copy)) {
            arguments.push_back(option);
        }
        arguments.insert(arguments.end(), {copy.string(), "--", "-std=c++20"});
        const ProcessResult result = RunSentrel(arguments, directory_.string());
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_GT(Applied(result.err), 0) << result.err;
        EXPECT_EQ(result.err.find("fix not applied"), std::string::npos) << result.err;
        std::string diagnostics;
        EXPECT_TRUE(Compiles(copy, diagnostics)) << diagnostics << Read(copy);
    }
    // At least two corpus files must have been found, so a moved corpus cannot pass with no checks
    // made.
    EXPECT_GE(files, 2);
}

TEST_F(FixCommandTest, EditsReachEveryDeclarationAndApplyOnce) {
    Write("shape.h", R"(#pragma once
struct Shape {
    int Sides();
    int Scaled(int* factor);
    int sides = 0;
};
int Total(int* values, int count);
inline int Head(int* values) { return *values; }
)");
    // Scaled's definition must change together with its declaration in shape.h, or the two would
    // no longer match.
    const fs::path first = Write("shape.cpp", R"(#include "shape.h"
int Shape::Sides() { return sides; }
int Shape::Scaled(int* factor) { return sides * *factor; }
)");
    const fs::path second = Write("total.cpp", R"(#include "shape.h"
int Total(int* values, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i];
    return sum;
}
)");
    // --header-filter admits shape.h, so findings in the header are reported and their edits
    // applied there.
    const ProcessResult result =
        RunSentrel({"check", "--checks=const", "--fix", "--header-filter=shape\\.h", first.string(),
                    second.string(), "--", "-std=c++20"},
                   directory_.string());
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Sides, Scaled's `this` and `factor`, Total's `values`, Head's `values`
    // (seen from both units, fixed once).

    EXPECT_EQ(Applied(result.err), 5) << result.out << result.err;
    const std::string header = Read(directory_ / "shape.h");
    EXPECT_NE(header.find("int Sides() const;"), std::string::npos) << header;
    EXPECT_NE(header.find("int Scaled(const int* factor) const;"), std::string::npos) << header;
    EXPECT_NE(header.find("int Total(const int* values, int count);"), std::string::npos) << header;
    EXPECT_NE(header.find("inline int Head(const int* values)"), std::string::npos) << header;
    EXPECT_NE(Read(first).find("int Shape::Scaled(const int* factor) const {"), std::string::npos)
        << Read(first);
    for (const fs::path& unit : {first, second}) {
        std::string diagnostics;
        EXPECT_TRUE(Compiles(unit, diagnostics)) << unit << diagnostics;
    }
    // A second run finds nothing more to make const.
    const ProcessResult again =
        RunSentrel({"check", "--checks=const", first.string(), second.string(), "--", "-std=c++20"},
                   directory_.string());
    // After the fixes, a plain run over both units exits 0.
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
}

}  // namespace
}  // namespace Qor::Sentrel
