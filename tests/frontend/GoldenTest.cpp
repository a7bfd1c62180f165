// The lowering conventions, one small C++ file per convention with its
// expected dump beside it (golden/NAME.cpp and golden/NAME.txt). Set
// SENTREL_UPDATE_GOLDENS=1 to rewrite the expected dumps after a deliberate
// change, and review the difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/frontend/GoldenDump.h"

namespace Qor::FrontEnd::Testing {
namespace {

// SENTREL_SOURCE_DIR is a macro supplied by the build. It lets the cases be found whatever the
// working directory is.
const std::filesystem::path kGoldenDirectory =
    std::filesystem::path(SENTREL_SOURCE_DIR) / "tests/frontend/golden";

// Each .cpp file becomes one case, named by its stem. The .txt files are skipped here. Sorting
// fixes the case order, because directory iteration order is unspecified.
std::vector<std::string> GoldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDirectory)) {
        if (entry.path().extension() == ".cpp") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings byte for byte, so the comparison sees exactly what was
    // written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line where the two texts differ, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string lineA;
    std::string lineB;
    for (int number = 1;; ++number) {
        bool moreA = static_cast<bool>(std::getline(a, lineA));
        bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) {
            return "no difference";
        }
        if (!moreA || !moreB || lineA != lineB) {
            return "line " + std::to_string(number) +
                   ":\n  expected: " + (moreA ? lineA : "<end>") +
                   "\n  actual:   " + (moreB ? lineB : "<end>");
        }
    }
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, DumpMatches) {
    std::filesystem::path source = kGoldenDirectory / (GetParam() + ".cpp");
    std::filesystem::path expectedPath = kGoldenDirectory / (GetParam() + ".txt");
    std::string text = ReadFile(source);
    // Marker comments anywhere in the golden source switch on the optional sections of the dump.
    bool locations = text.find("// golden: locations") != std::string::npos;
    bool types = text.find("// golden: types") != std::string::npos;
    std::string actual = DumpFile(source.string(), locations, types);
    // These checks run before the update branch, so rewriting the goldens still fails when a graph
    // is invalid or the compile has errors.
    EXPECT_EQ(actual.find("INVALID GRAPH"), std::string::npos) << actual;
    EXPECT_EQ(actual.find("error: "), std::string::npos) << actual;
    const char* update = std::getenv("SENTREL_UPDATE_GOLDENS");
    // Only the exact value "1" rewrites the expected file. The test then returns without
    // comparing.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(expectedPath)) << expectedPath;
    std::string expected = ReadFile(expectedPath);
    EXPECT_TRUE(expected == actual) << GetParam() << ": " << FirstDifference(expected, actual);
}

// Each case name becomes the test name, so golden file names must be valid test identifiers such
// as range_for.
INSTANTIATE_TEST_SUITE_P(Lowering, GoldenTest, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace Qor::FrontEnd::Testing
