/*
 * Tests the option parser that sentrel uses. Make builds a CommandLine from five option specs.
 * Parse reads an argument vector and reports failure through Error, and the accessors then return
 * single values, repeated values, positionals and everything after "--". ParseJobs is tested
 * separately: it turns the jobs option into a count or fills an error message.
 */
#include "tools/sentrel/CommandLine.h"

#include <gtest/gtest.h>

namespace Qor::Sentrel {
namespace {

CommandLine Make() {
    return CommandLine({{"format", "", true, false, "", ""},
                        {"function", "", true, false, "", ""},
                        {"stats", "", false, false, "", ""},
                        {"jobs", "j", true, false, "", ""},
                        {"define", "D", true, true, "", ""}});
}

TEST(CommandLineTest, OptionsPositionalsAndCompilerFlags) {
    CommandLine line = Make();
    // Values come as --name=value, as --name value, attached to a short option (-j4, -DY) or as
    // the next argument (-D X). Positionals may sit between options. Everything after -- goes to
    // CompilerFlags untouched, so the trailing --stats is not read as the option.
    ASSERT_TRUE(line.Parse({"--format=dot", "a.cpp", "--function", "f.*", "-j4", "--stats", "-D",
                            "X", "-DY", "b.cpp", "--", "-I", "inc", "--stats"}))
        << line.Error();
    EXPECT_EQ(line.Value("format"), "dot");
    EXPECT_EQ(line.Value("function"), "f.*");
    EXPECT_EQ(line.Value("jobs"), "4");
    EXPECT_TRUE(line.Has("stats"));
    // Only define's spec has its fourth field true, so both occurrences are kept in order, while a
    // second format is rejected below.
    EXPECT_EQ(line.Values("define"), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(line.Positional(), (std::vector<std::string>{"a.cpp", "b.cpp"}));
    ASSERT_TRUE(line.HasCompilerFlags());
    EXPECT_EQ(line.CompilerFlags(), (std::vector<std::string>{"-I", "inc", "--stats"}));
}

TEST(CommandLineTest, UsageErrorsAreExplained) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each case parses on a fresh CommandLine, so no parsed state carries over, and Error quotes
    // the option as it was written.
    for (const Case& c : std::vector<Case>{
             {{"--colour"}, "unknown option '--colour'"},
             {{"--function"}, "option '--function' needs a value"},
             {{"--stats=yes"}, "option '--stats' takes no value"},
             {{"--format=a", "--format=b"}, "option '--format' given twice"},
             {{"-x"}, "unknown option '-x'"},
         }) {
        CommandLine line = Make();
        EXPECT_FALSE(line.Parse(c.arguments));
        EXPECT_EQ(line.Error(), c.message);
    }
}

TEST(CommandLineTest, JobsMustBeAPositiveNumber) {
    std::string error;
    // Parse accepts any text for jobs. Only ParseJobs rejects zero, negatives, non-digits,
    // trailing letters and 100000, each with the same message.
    for (const char* bad : {"0", "-1", "four", "4x", "100000"}) {
        CommandLine line = Make();
        ASSERT_TRUE(line.Parse({std::string("--jobs=") + bad}));
        EXPECT_FALSE(ParseJobs(line, error).has_value()) << bad;
        EXPECT_NE(error.find("invalid number of jobs"), std::string::npos);
    }
    CommandLine line = Make();
    ASSERT_TRUE(line.Parse({"-j", "3"}));
    EXPECT_EQ(ParseJobs(line, error), 3u);
    CommandLine none = Make();
    ASSERT_TRUE(none.Parse({}));
    // Without -j, ParseJobs still yields a count of at least one.
    EXPECT_GE(ParseJobs(none, error).value_or(0), 1u);
}

}  // namespace
}  // namespace Qor::Sentrel
