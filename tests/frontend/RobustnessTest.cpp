// Real code with the system headers' functions lowered too: nothing crashes,
// every graph is consistent, and almost nothing falls back to
// InexpressiblePrimitive. The counts are printed for the record.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "cfg/cfg/Cfg.h"
#include "frontend/FrontEnd.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::FrontEnd {
namespace {

// Lowers a whole unit with the system headers' functions included and counts graphs that fail
// validation. For the first failure it keeps the function name and failed condition. It then
// requires a parse, no errors, no invalid graphs, no skipped functions and more than 100
// functions. Fallbacks must stay under 0.5% of expressions; for example, 10,000 expressions allow
// at most 49 fallbacks.
void CheckUnit(const CompileCommand& command, const char* label) {
    FrontEndOptions options;
    options.includeSystemFunctions = true;
    std::size_t invalid = 0;
    std::string firstInvalid;
    TranslationUnitResult result = LowerTranslationUnit(command, options, [&](IR::Cfg& cfg) {
        try {
            cfg.Validate();
        } catch (const Utility::RukException&) {
            // The post-increment compares the old count, so only the first failure is recorded.
            if (invalid++ == 0) {
                firstInvalid =
                    std::string(cfg.GetFunctionName()) + ": " + Utility::LastAssertion().condition;
            }
        }
    });
    ASSERT_TRUE(result.parsed);
    // The first diagnostic is read only when this expectation fails, since the message is streamed
    // only on failure.
    EXPECT_FALSE(result.hadErrors) << result.diagnostics.front();
    const FrontEndStats& stats = result.stats;
    // The statistics are printed before the checks, so they appear whether or not the unit passes.
    std::cout << label << "\n" << stats.ToText();
    EXPECT_EQ(invalid, 0u) << firstInvalid;
    EXPECT_EQ(stats.SkippedCount(), 0u) << stats.ToText();
    EXPECT_GT(stats.functions, 100u);
    EXPECT_LT(static_cast<double>(stats.FallbackCount()),
              0.005 * static_cast<double>(stats.expressions))
        << stats.ToText();
}

// The source comes from a fixed system location and is compiled as C++17. The test is skipped when
// that file is absent.
TEST(RobustnessTest, GoogleTestAllInOne) {
    const std::filesystem::path root = "/usr/src/googletest/googletest";
    std::filesystem::path file = root / "src/gtest-all.cc";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no " << file;
    }
    CompileCommand command;
    command.file = file.string();
    command.arguments = {"clang++", "-std=c++17", "-I" + root.string(),
                         "-I" + (root / "include").string(), file.string()};
    CheckUnit(command, "gtest-all.cc");
}

// Both tour files are found under SENTREL_SOURCE_DIR and compiled as C++20 with no extra include
// paths.
TEST(RobustnessTest, StandardLibraryInstantiations) {
    std::filesystem::path file = std::filesystem::path(SENTREL_SOURCE_DIR) /
                                 "tests/frontend/robustness/standard_library.cpp";
    CompileCommand command;
    command.file = file.string();
    command.arguments = {"clang++", "-std=c++20", file.string()};
    CheckUnit(command, "standard_library.cpp");
}

TEST(RobustnessTest, LanguageFeatures) {
    std::filesystem::path file = std::filesystem::path(SENTREL_SOURCE_DIR) /
                                 "tests/frontend/robustness/language_features.cpp";
    CompileCommand command;
    command.file = file.string();
    command.arguments = {"clang++", "-std=c++20", file.string()};
    CheckUnit(command, "language_features.cpp");
}

}  // namespace
}  // namespace Qor::FrontEnd
