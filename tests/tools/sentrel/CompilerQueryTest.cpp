// Reading a compiler's defaults from what it prints when asked.

#include "tools/sentrel/CompilerQuery.h"

#include <gtest/gtest.h>

namespace Qor::Sentrel {
namespace {

// A __STRICT_ANSI__ definition selects the plain c/c++ name, and otherwise the gnu dialect is
// used; for example, 201402L with it gives c++14. 202100L gives gnu++2b and 202000L gives gnu2x. C
// with only __STDC__ gives gnu89, and a missing or non-numeric value leaves the standard empty.
TEST(CompilerQueryTest, TheStandardComesFromTheLanguageMacros) {
    const struct {
        const char* macros;
        bool cplusplus;
        const char* standard;
    } cases[] = {
        {"#define __cplusplus 201703L\n#define __GNUC__ 12\n", true, "gnu++17"},
        {"#define __STRICT_ANSI__ 1\n#define __cplusplus 201402L\n", true, "c++14"},
        {"#define __cplusplus 202002L\n", true, "gnu++20"},
        {"#define __cplusplus 202100L\n", true, "gnu++2b"},
        {"#define __cplusplus 201103L\n", true, "gnu++11"},
        {"#define __cplusplus 199711L\n", true, "gnu++98"},
        {"#define __cplusplus_cli 1\n", true, ""},  // a longer name is not the macro
        {"", true, ""},
        {"#define __STDC_VERSION__ 201710L\n", false, "gnu17"},
        {"#define __STRICT_ANSI__ 1\n#define __STDC_VERSION__ 201112L\n", false, "c11"},
        {"#define __STDC_VERSION__ 202000L\n", false, "gnu2x"},
        {"#define __STDC__ 1\n", false, "gnu89"},
        {"#define __cplusplus junk\n", true, ""},
        {"#define __STDC_VERSION__ 2017x\n", false, ""},
    };
    for (const auto& [macros, cplusplus, standard] : cases) {
        // The third argument chooses which macro is read: __cplusplus when true, __STDC_VERSION__
        // or __STDC__ when false. The verbose log is empty here.
        EXPECT_EQ(ParseCompilerOutput(macros, "", cplusplus).standard, standard) << macros;
    }
}

TEST(CompilerQueryTest, TargetAndSystemDirectoriesComeFromTheVerboseLog) {
    // Only the <...> list is kept. The quote-include directory before it, the entry marked as a
    // framework directory and anything after End of search list are all dropped. Each kept entry
    // loses its leading space.
    const CompilerFacts facts = ParseCompilerOutput("", R"(Using built-in specs.
Target: x86_64-linux-gnu
#include "..." search starts here:
 /ignored/quote/dir
#include <...> search starts here:
 /usr/include/c++/12
 /usr/lib/gcc/x86_64-linux-gnu/12/include
 /Library/Frameworks (framework directory)
 /usr/include
End of search list.
 /not/a/directory
)",
                                                    true);
    EXPECT_EQ(facts.target, "x86_64-linux-gnu");
    EXPECT_EQ(
        facts.systemIncludes,
        (std::vector<std::string>{"/usr/include/c++/12", "/usr/lib/gcc/x86_64-linux-gnu/12/include",
                                  "/usr/include"}));
}

TEST(CompilerQueryTest, AProgramThatCannotRunOrFailsIsAnError) {
    std::string error;
    // A path that cannot be executed and a program that exits non-zero both make QueryCompiler
    // return false with a message. error is cleared in between, so the second message must come
    // from the second call.
    EXPECT_FALSE(QueryCompiler("/nonexistent/compiler", {}, true, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(QueryCompiler("/bin/false", {}, true, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace Qor::Sentrel
