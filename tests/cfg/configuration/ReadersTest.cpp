/*
 * Tests the typed readers of Setting: GetBool, GetNumber, GetNumberSet, GetList and GetText, each
 * parsing the text last stored by SetValue. Errors in numbers, sets and lists come out as
 * ValueError, which ErrorOf turns into its message, while a malformed flag only posts a notice and
 * reads as false. Flag names are registered per setting name with RegisterFlagName and read as
 * numbers in registration order, starting at 1. ListTest adds a per-process temporary directory
 * holding the response files that "@" items name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "ConfigurationFixture.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "cfg/configuration/ValueText.h"
#include "utility/ValueError.h"

namespace Qor::Configuration {
namespace {

using Testing::ConfigurationTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ReadersTest = ConfigurationTest;

// The ValueError message a call raises, or nothing.
template <typename Call>
std::optional<std::string> ErrorOf(Call call) {
    // Only ValueError is caught; any other exception leaves the test, so a case that throws
    // something else fails instead of looking error-free.
    try {
        call();
    } catch (const Utility::ValueError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

TEST_F(ReadersTest, BoolTexts) {
    struct Case {
        const char* text;
        bool expected;
        bool malformed;
    } cases[] = {
        {"", false, false},      {"0", false, false},   {"false", false, false},
        {"FALSE", false, false}, {"No", false, false},  {"1", true, false},
        {"true", true, false},   {"TRUE", true, false}, {"Yes", true, false},
        {"yES", true, false},    {"2", false, true},    {" true", false, true},
        {"00", false, true},     {"y", false, true},
    };
    // One setting is reused; SetValue with an empty context replaces its whole value before each
    // query.
    Setting setting("Test.Bool", "");
    for (const auto& c : cases) {
        setting.SetValue(c.text, Context());
        // Cleared after SetValue so only the notices of the GetBool call are compared.
        notices_.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(setting.GetBool(Context()), c.expected) << c.text;
        // A malformed flag is reported through the notice list alone, never on standard output.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.text;
        if (c.malformed) {
            // With no tool in the query the notice line starts with "Configuration".
            EXPECT_THAT(notices_,
                        ElementsAre("Configuration: setting Test.Bool: Expected a flag value, "
                                    "found '" +
                                    std::string(c.text) + "'"))
                << c.text;
        } else {
            EXPECT_TRUE(notices_.empty()) << c.text;
        }
    }
    // The line names the query's tool when it has one.
    setting.SetValue("2", Context());
    notices_.clear();
    // The query names tool sentrel, whose value replaces the "Configuration" prefix; the malformed
    // text still reads as false.
    EXPECT_FALSE(setting.GetBool(Context("Tool", "sentrel")));
    EXPECT_THAT(notices_,
                ElementsAre("sentrel: setting Test.Bool: Expected a flag value, found '2'"));
}

class FlagReadersTest : public ReadersTest {
protected:
    FlagReadersTest() {
        RegisterFlagName("Test.Flags", "Ignore");
        RegisterFlagName("Test.Flags", "Build_&2");
        // Members are initialised before the constructor body runs, so long99_ already holds its
        // 99 characters here.
        RegisterFlagName("Test.Flags", long99_);
    }
    // 98 'L's plus 'x' make 99 characters, the longest name the reader takes in.
    std::string long99_ = std::string(98, 'L') + "x";
    Setting flags_{"Test.Flags", ""};
    Setting plain_{"Test.NoFlags", ""};
};

TEST_F(FlagReadersTest, NumbersAndFlagNames) {
    struct Case {
        Setting* setting;
        std::string text;
        std::int64_t expected;
        const char* error;  // null: no error
    } cases[] = {
        {&flags_, "", 0, nullptr},
        {&flags_, "42", 42, nullptr},
        {&flags_, " \t-7", -7, nullptr},
        {&flags_, "+7", 7, nullptr},
        {&flags_, "-9223372036854775808", INT64_MIN, nullptr},
        {&flags_, "ignore", 1, nullptr},
        {&flags_, "BUILD_&2", 2, nullptr},
        {&flags_, long99_, 3, nullptr},
        {&flags_, "4x", 0, "Unexpected character in number '4x'"},
        {&flags_, "42 ", 0, "Unexpected character in number '42 '"},
        {&flags_, "Nope", 0, "Unknown flag name Nope for Test.Flags"},
        {&flags_, "#1", 0, "Expected number or flag name starting at '#1'"},
        {&flags_, "  ", 0, "Expected number or flag name starting at ''"},
        {&flags_, "-x", 0, "Expected number or flag name starting at '-x'"},
        {&flags_, "9223372036854775808", 0, "Number out of range in '9223372036854775808'"},
        {&plain_, "Ignore", 0, "No flag names have been associated with Test.NoFlags"},
    };
    // Leading blanks, a sign and INT64_MIN are accepted, but anything after the digits, even one
    // blank, is an error; "9223372036854775808" is one past INT64_MAX. Flag names match without
    // case, and a setting with no registered names rejects every name.
    for (const auto& c : cases) {
        c.setting->SetValue(c.text, Context());
        std::int64_t got = 0;
        // got stays 0 when GetNumber throws, so in error cases only the message is compared.
        auto error = ErrorOf([&] { got = c.setting->GetNumber(Context()); });
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.text;
        } else {
            EXPECT_EQ(error, std::nullopt) << c.text;
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}

// Reading stops after 99 characters, so a name of 100 never matches, even
// when its first 99 characters are a registered name.
TEST_F(FlagReadersTest, FlagNamesOfHundredCharactersAreNotAccepted) {
    RegisterFlagName("Test.Flags", long99_ + "y");  // a 100-character name
    // The registered 100-character name and longer unregistered ones all fail, in the
    // single-number reader and the set reader alike.
    for (const std::string& text : {long99_ + "y", std::string(100, 'Q'), std::string(5000, 'Q')}) {
        flags_.SetValue(text, Context());
        EXPECT_THROW(flags_.GetNumber(Context()), Utility::ValueError) << text.size();
        EXPECT_THROW(flags_.GetNumberSet(Context()), Utility::ValueError) << text.size();
    }
}

TEST_F(FlagReadersTest, NumberSetsAndRanges) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
        const char* error;
    } cases[] = {
        {"1-3;7", {{1, 3}, {7, 7}}, nullptr},
        {" 7 , 1 - 3 ;", {{1, 3}, {7, 7}}, nullptr},
        {"", {}, nullptr},
        {"5-5", {{5, 5}}, nullptr},
        {"-5--3", {{-5, -3}}, nullptr},
        {"Ignore;Build_&2", {{1, 2}}, nullptr},
        {"1-4000000000", {{1, 4000000000}}, nullptr},
        {"3-1", {}, "Invalid subrange in '3-1'"},
        {"1--3", {}, "Invalid subrange in '1--3'"},
        {"1 2", {}, "Expected ';' or '-' after number in '1 2'"},
        {"1:2", {}, "Expected ';' or '-' after number in '1:2'"},
        {"1;;2", {}, "Expected number or flag name starting at ';2'"},
        {"1-", {}, "Expected number or flag name starting at ''"},
        {"1-Nope", {}, "Unknown flag name Nope for Test.Flags"},
    };
    // Items are separated by ';' or ',', blanks may surround numbers and '-', and a trailing
    // separator is allowed but an empty item in the middle is not. A reversed range is an error
    // here, unlike AddRange, and "1--3" reads as 1 to -3; flags 1 and 2 merge into the single
    // range 1-2.
    for (const auto& c : cases) {
        flags_.SetValue(c.text, Context());
        NumberSet got;
        auto error = ErrorOf([&] { got = flags_.GetNumberSet(Context()); });
        EXPECT_EQ(error, c.error ? std::optional<std::string>(c.error) : std::nullopt) << c.text;
        if (!c.error) {
            EXPECT_EQ(got.Ranges(), c.ranges) << c.text;
        }
    }
    flags_.SetValue("1-3;7", Context());
    // The set iterates single numbers, expanding 1-3 into 1, 2 and 3.
    EXPECT_THAT(flags_.GetNumberSet(Context()), ElementsAre(1, 2, 3, 7));
}

class ListTest : public ReadersTest {
protected:
    // The directory name carries the process id so separate test processes do not share files.
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("sentrel-list-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        // This override replaces the base TearDown, so it calls it as well after removing the
        // files.
        ReadersTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& content) {
        auto path = dir_ / name;
        // Written in binary so "\r\n" reaches the file unchanged and the reader's handling of it
        // is what gets tested.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::vector<std::string> List(const std::string& text, bool expand = true) {
        setting_.SetValue(text, Context());
        // expand says whether "@file" items are replaced by the lines of that file.
        return setting_.GetList(Context(), expand);
    }
    std::filesystem::path dir_;
    Setting setting_{"Test.List", ""};
};

TEST_F(ListTest, ItemsAndResponseFiles) {
    std::string lines = Write("lines.rsp", "x\r\n y \n\nz");
    std::string self = dir_ / "self.rsp";
    Write("self.rsp", "a\n@" + self + "\n");
    std::string empty = Write("empty.rsp", "");

    // List items are trimmed and empty ones dropped, but lines from a response file keep their
    // blanks and empty lines, with only the "\r" of "\r\n" removed.
    EXPECT_THAT(List(" a ; b ;;c;"), ElementsAre("a", "b", "c"));
    EXPECT_THAT(List(""), ElementsAre());
    EXPECT_THAT(List("a;@" + lines + ";b"), ElementsAre("a", "x", " y ", "", "z", "b"));
    EXPECT_THAT(List("@" + lines, false), ElementsAre("@" + lines));
    // A file that names itself is read once: its lines are not expanded again.
    EXPECT_THAT(List("@" + self), ElementsAre("a", "@" + self));
    EXPECT_THAT(List("@" + empty + ";q"), ElementsAre("q"));
}

TEST_F(ListTest, ResponseFilesThatCannotBeRead) {
    std::string missing = (dir_ / "missing.rsp").string();
    std::string big = Write("big.rsp", "");
    // resize_file makes the file one byte over kMaxResponseFileBytes without writing any content.
    std::filesystem::resize_file(big, kMaxResponseFileBytes + 1);
    struct Case {
        std::string item;
        std::string error;
    } cases[] = {
        {"@" + missing, "Cannot open response file '" + missing + "'"},
        {"@", "Cannot open response file ''"},
        {"@" + dir_.string(), "Cannot open response file '" + dir_.string() + "'"},
        {"@/dev/zero", "Cannot open response file '/dev/zero'"},
        {"@" + big, "Response file '" + big + "' is too large"},
    };
    for (const auto& c : cases) {
        // Each bad item follows the valid item "a", so an error in a later item still fails the
        // whole read. A missing file, an empty name, a directory and a device all give the open
        // error; only the oversized file gets the size error.
        EXPECT_EQ(ErrorOf([&] { List("a;" + c.item); }), c.error) << c.item;
    }
}

TEST_F(ReadersTest, TextIsTheValueAsItIs) {
    Setting setting("Test.Text", " a;b ");
    // GetText applies none of the list or number parsing: the blanks and the ';' stay.
    EXPECT_EQ(setting.GetText(Context("Tool", "t")), " a;b ");
}

}  // namespace
}  // namespace Qor::Configuration
