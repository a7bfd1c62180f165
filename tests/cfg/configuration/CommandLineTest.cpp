/*
 * Tests how command-line switches become setting values. ProcessSwitch reads an optional bracketed
 * context, then ":" and a name with an optional "=value", and reports each problem as a notice
 * that the fixture collects. Text reads a setting's value under a query context, so each test can
 * check where a switch took effect. The tests also cover silencing unknown names, REFINE, the help
 * forms, the ParseContext and SplitAssignment helpers, ParseCommandLine over narrow and wide argv,
 * and exceptions that escape parsing.
 */
#include "cfg/configuration/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "ConfigurationFixture.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "utility/RukException.h"

namespace Qor::Configuration {
namespace {

using Testing::ConfigurationTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using CommandLineTest = ConfigurationTest;

// The setting must exist: the result of FindSetting is dereferenced without a check.
std::string Text(std::string_view setting, const Context& query = Context()) {
    return FindSetting(setting)->GetText(query);
}

Context Function(const char* name) {
    return Context("Function", name);
}

// "[Function]" with no value matches any query that has a Function slot, so f and g read 3 but the
// empty query does not. "[]" matches every query. A bare name reads "true". Output, NoLogo and
// inputDebugFlags are ignored without a notice. A context with no ":" after "]" loses one
// character, hence "ebugFlags". An unknown class drops the context and sets the value everywhere.
// SETTINGS and refine without a value give two notices, because they are then also tried as
// setting names.
TEST_F(CommandLineTest, SwitchForms) {
    struct Case {
        const char* switchText;
        const char* debugFlagsForF;  // DebugFlags read for Function=f
        const char* debugFlagsForG;
        const char* debugFlagsForNone;
        std::vector<std::string> notices;
    } cases[] = {
        {"DebugFlags=3", "3", "3", "3", {}},
        {"debugflags = 3 ", "3", "3", "3", {}},
        {"[Function=f]:DebugFlags=3", "3", "", "", {}},
        {"[ function = f ]:DebugFlags=3", "3", "", "", {}},
        {"[Function]:DebugFlags=3", "3", "3", "", {}},
        {"[]:DebugFlags=3", "3", "3", "3", {}},
        {"DebugFlags", "true", "true", "true", {}},
        {"DebugFlags=", "", "", "", {}},
        {"Output=x", "", "", "", {}},
        {"NoLogo", "", "", "", {}},
        {"inputDebugFlags=3", "", "", "", {}},
        {"NoSuchSetting=1", "", "", "", {"Setting 'NoSuchSetting' does not exist."}},
        {"[Function=f:DebugFlags=3",
         "",
         "",
         "",
         {"[Function=f:DebugFlags=3 context does not have closing ']'."}},
        {"[Function=f]DebugFlags=3",
         "",
         "",
         "",
         {"Expected setting in switch [Function=f]DebugFlags=3",
          "Setting 'ebugFlags' does not exist."}},
        {"[Function=f]", "", "", "", {"Expected setting in switch [Function=f]"}},
        {"[Function=f]:", "", "", "", {"Expected setting in switch [Function=f]:"}},
        {"[Planet=mars]:DebugFlags=3", "3", "3", "3", {"Class Planet has no instance attribute."}},
        {"=3", "", "", "", {"LHS required in setting =3"}},
        {"", "", "", "", {"Expected setting in switch "}},
        {"DebugFlags=[x]", "[x]", "[x]", "[x]", {"Illegal character in string [x]."}},
        {"SETTINGS=my.settings",
         "",
         "",
         "",
         {"Settings file my.settings is not read: settings files are not supported."}},
        {"SETTINGS",
         "",
         "",
         "",
         {"SETTINGS switch requires file name.", "Setting 'SETTINGS' does not exist."}},
        {"refine",
         "",
         "",
         "",
         {"REFINE switch requires context.", "Setting 'refine' does not exist."}},
    };
    // Restoring after each case keeps the cases independent. The fixture's own snapshot covers the
    // test as a whole.
    SettingsSnapshot clean;
    for (const auto& c : cases) {
        notices_.clear();
        ProcessSwitch(c.switchText, true);
        EXPECT_EQ(Text("DebugFlags", Function("f")), c.debugFlagsForF) << c.switchText;
        EXPECT_EQ(Text("DebugFlags", Function("g")), c.debugFlagsForG) << c.switchText;
        EXPECT_EQ(Text("DebugFlags"), c.debugFlagsForNone) << c.switchText;
        EXPECT_EQ(notices_, c.notices) << c.switchText;
        clean.Restore();
    }
}

TEST_F(CommandLineTest, UnknownSettingsAreReportedOnlyWhenAsked) {
    // With reporting off, an unknown name gives no notice, while a known name is still set.
    ProcessSwitch("NoSuchSetting=1", false);
    EXPECT_TRUE(notices_.empty());
    ProcessSwitch("BreakAtStart", false);
    EXPECT_EQ(Text("BreakAtStart"), "true");
}

// REFINE puts Tool=t into the context of every setting. The earlier value for f stays fixed, reads
// 3 for Tool=t and raises for another tool. Text after the closing "]" makes REFINE reject the
// switch with a notice.
TEST_F(CommandLineTest, RefineSpecialisesEverySetting) {
    ProcessSwitch("[Function=f]:DebugFlags=3", true);
    ProcessSwitch("REFINE=[Function=f,Tool=t]", true);
    EXPECT_TRUE(notices_.empty());
    for (Setting* setting : AllSettings()) {
        EXPECT_EQ(setting->GetContext().Get(Context::kToolSlot), "t") << setting->GetName();
    }
    Setting& debugFlags = *FindSetting("DebugFlags");
    EXPECT_TRUE(debugFlags.IsFixed());
    EXPECT_EQ(debugFlags.GetText(Context("Tool", "t")), "3");
    EXPECT_THROW(debugFlags.GetText(Context("Tool", "u")), Utility::RukException);

    ProcessSwitch("REFINE=[Tool=t]extra", true);
    EXPECT_EQ(notices_, std::vector<std::string>{"REFINE switch requires context."});
}

TEST_F(CommandLineTest, HelpPrintsTheSettingsAndSetsNothing) {
    // Each form prints to standard output a listing that names DebugFlags and gives no notices.
    // The output is captured so the check can read it.
    for (const char* help : {"HELP", "??", "help:Global", "HELP=DebugFlags"}) {
        ::testing::internal::CaptureStdout();
        ProcessSwitch(help, true);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("DebugFlags")) << help;
        EXPECT_TRUE(notices_.empty()) << help;
    }
}

TEST_F(CommandLineTest, ParseContextAndSplitAssignment) {
    std::string_view cursor = "[File=a.cpp, Function = f,Line]:rest";
    Context context("Tool", "old");
    // The parse stops just past "]" and leaves ":rest". It replaces the old Tool=old context,
    // trims the blanks and gives an item with no "=" an empty value.
    EXPECT_TRUE(ParseContext(cursor, context));
    EXPECT_EQ(cursor, ":rest");
    Context expected("File", "a.cpp");
    expected.Set("Function", "f");
    expected.Set("Line", "");
    EXPECT_EQ(context, expected);

    std::string_view unterminated = "[File=a,Function=f";
    // With no closing "]" it returns false and leaves the cursor where it was.
    EXPECT_FALSE(ParseContext(unterminated, context));
    EXPECT_EQ(unterminated, "[File=a,Function=f");
    EXPECT_EQ(context, Context("File", "a"));  // applied items stay, the open one does not

    std::string_view plain = "DebugFlags=3";
    // Text not opening with "[" is not a context, and the cursor is untouched.
    EXPECT_FALSE(ParseContext(plain, context));
    EXPECT_EQ(plain, "DebugFlags=3");

    // SplitAssignment trims both sides and splits at the first "=". Without "=" it returns false
    // with an empty value. Name and value are always overwritten, so "stale" never survives.
    // "a,b=[c]" still assigns but adds two notices.
    struct Case {
        const char* text;
        bool assigned;
        const char* name;
        const char* value;
        size_t notices;
    } cases[] = {
        {" a = b ", true, "a", "b", 0},     {"a=b=c", true, "a", "b=c", 0},
        {"  a  ", false, "a", "", 0},       {"=", true, "", "", 0},
        {"a,b=[c]", true, "a,b", "[c]", 2},
    };
    for (const auto& c : cases) {
        notices_.clear();
        std::string name = "stale";
        std::string value = "stale";
        EXPECT_EQ(SplitAssignment(c.text, name, value), c.assigned) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(notices_.size(), c.notices) << c.text;
    }
}

TEST_F(CommandLineTest, ParseCommandLineSkipsTheProgramNameAndPlainArguments) {
    const char* argv[] = {"tool",  "-DebugFlags=3", "/[Function=f]:StatisticsFlags=1-4",
                          "plain", "-BreakAtStart", nullptr};
    // argc is 5, so the trailing null is never read. argv[0] is skipped, "-" and "/" both start a
    // switch, and "plain" has neither, so it is reported.
    ParseCommandLine(5, argv, true);
    EXPECT_EQ(Text("DebugFlags"), "3");
    EXPECT_EQ(Text("StatisticsFlags", Function("f")), "1-4");
    EXPECT_EQ(Text("StatisticsFlags"), "");
    EXPECT_EQ(Text("BreakAtStart"), "true");
    EXPECT_EQ(notices_, std::vector<std::string>{"Invalid command line switch: plain"});
}

TEST_F(CommandLineTest, WideArgumentsAreConvertedAndCut) {
    // Each é is one UTF-16 unit but two UTF-8 bytes: 2000 units become 4000 bytes.
    std::u16string longValue(2000, u'\u00E9');  // two UTF-8 bytes each
    std::u16string longSwitch = u"-DisplayFlags=" + longValue;
    const char16_t* argv[] = {u"tool", u"-[Function=f\u00E9]:DebugFlags=2", longSwitch.c_str(),
                              u"-NoSuchSetting"};
    ParseCommandLine(4, argv);
    EXPECT_EQ(Text("DebugFlags", Function("f\xC3\xA9")), "2");
    std::string display = Text("DisplayFlags");
    // The converted switch is cut to 1000 bytes. Its 14-byte prefix leaves 986 bytes of value,
    // that is 493 whole é, as the check of the first two bytes confirms.
    EXPECT_EQ(display.size(), 1000u - std::string("-DisplayFlags=").size());
    EXPECT_EQ(display.substr(0, 2), "\xC3\xA9");
    // Called without the flag, ParseCommandLine reports unknown names.
    EXPECT_EQ(notices_, std::vector<std::string>{"Setting 'NoSuchSetting' does not exist."});
}

// Values long enough to pass the value-tree limit make SetValue raise.
std::vector<std::string> OversizedArguments() {
    // Twenty values of 1 MiB each, every one under a different Function context.
    std::vector<std::string> args{"tool"};
    std::string value(1 << 20, 'v');
    for (int i = 0; i < 20; ++i) {
        args.push_back("-[Function=f" + std::to_string(i) + "]:DebugFlags=" + value);
    }
    return args;
}

TEST_F(CommandLineTest, EscapingExceptionEndsTheProcessOrIsReturned) {
    auto args = OversizedArguments();
    std::vector<const char*> argv;
    for (const auto& arg : args) {
        argv.push_back(arg.c_str());
    }
    // TryParseCommandLine returns the message of the exception that escaped.
    EXPECT_EQ(TryParseCommandLine(static_cast<int>(argv.size()), argv.data(), true),
              "Too many context-dependent values for setting DebugFlags");
    // ParseCommandLine instead prints the unknown-exception text to standard error and exits with
    // code 1. The death test runs it in a separate process.
    EXPECT_EXIT(
        {
            SetDiagnosticSink({});  // the default: standard error
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), true);
        },
        ::testing::ExitedWithCode(1), "Configuration: Unknown exception");
    // With no arguments nothing is thrown, so the result is std::nullopt.
    EXPECT_EQ(TryParseCommandLine(0, nullptr, true), std::nullopt);
}

}  // namespace
}  // namespace Qor::Configuration
