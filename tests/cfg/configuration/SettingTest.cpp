/*
 * Tests how a Setting stores values that depend on a Context and picks one for a query. SetValue
 * with an empty context sets the general value and, as the tests show, replaces narrower values
 * given before it; values for named attributes go into a tree of questions that GetText walks.
 * Settings enter a case-insensitive registry under their name on construction and leave it on
 * destruction, while the copy constructor builds an unregistered copy narrowed to a context. The
 * tests also cover the tree's size limit and the few names whose default comes from the
 * environment.
 */
#include "cfg/configuration/Setting.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ConfigurationFixture.h"
#include "cfg/configuration/Registry.h"
#include "utility/Assert.h"
#include "utility/RukException.h"
#include "utility/ValueError.h"

namespace Qor::Configuration {
namespace {

using Testing::ConfigurationTest;
using SettingTest = ConfigurationTest;

// Calls Set for each pair in order; an empty value sets only the class slot.
Context Query(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    Context context;
    for (const auto& [name, value] : attributes) {
        context.Set(name, std::string_view(value));
    }
    return context;
}

TEST_F(SettingTest, NarrowerValuesAndTheirLaterGeneralOverwrite) {
    Setting setting("Test.Narrow", "0");
    setting.SetValue("3", Context());
    setting.SetValue("5", Context("Function", "f"));
    struct Case {
        Context query;
        const char* expected;
    } narrow[] = {
        {Query({{"Function", "f"}}), "5"},
        {Query({{"Function", "F"}}), "5"},  // values in the tree compare without case
        {Query({{"Function", "g"}}), "3"},
        {Query({}), "3"},
        {Query({{"Function", "f"}, {"File", "a.cpp"}, {"Tool", "t"}}), "5"},
    };
    // Unlike Context::Intersects, the tree compares values without case, so "F" finds the value
    // given for "f"; extra attributes in the query do not stop the match.
    for (const auto& c : narrow) {
        EXPECT_EQ(setting.GetText(c.query), c.expected);
    }
    // A value given for one function makes the setting depend on context.
    EXPECT_FALSE(setting.IsFixed());

    // A later general value replaces the narrower "5" as well, so every query then reads "7".
    setting.SetValue("7", Context());
    for (const auto& c : narrow) {
        EXPECT_EQ(setting.GetText(c.query), "7");
    }
}

// A value for an earlier attribute given after one for a later attribute puts
// a new question above the existing one; the later value wins where both match.
TEST_F(SettingTest, ValuesForSeveralAttributesInEitherOrder) {
    Setting laterFirst("Test.LaterFirst", "d");
    laterFirst.SetValue("9", Context("Function", "f"));
    // File is an earlier attribute than Function, so "4" goes into a new question above the
    // Function one.
    laterFirst.SetValue("4", Context("File", "a"));
    Setting earlierFirst("Test.EarlierFirst", "d");
    earlierFirst.SetValue("4", Context("File", "a"));
    earlierFirst.SetValue("9", Context("Function", "f"));
    struct Case {
        Context query;
        const char* laterFirst;
        const char* earlierFirst;
    } cases[] = {
        {Query({{"File", "a"}, {"Function", "f"}}), "4", "9"},
        {Query({{"File", "b"}, {"Function", "f"}}), "9", "9"},
        {Query({{"File", "a"}, {"Function", "g"}}), "4", "4"},
        {Query({{"File", "a"}}), "4", "4"},
        {Query({{"Function", "f"}}), "9", "9"},
        {Query({}), "d", "d"},
    };
    // Where both match, File a with Function f, the value given last wins: "4" in laterFirst, "9"
    // in earlierFirst.
    for (const auto& c : cases) {
        EXPECT_EQ(laterFirst.GetText(c.query), c.laterFirst);
        EXPECT_EQ(earlierFirst.GetText(c.query), c.earlierFirst);
    }
    // Querying a class without an instance takes the "other values" branch.
    laterFirst.SetValue("c", Query({{"Function", ""}}));
    // "c" replaces the answer for every function, "f" included, but a query naming no function
    // still gets the default.
    EXPECT_EQ(laterFirst.GetText(Query({{"Function", "g"}})), "c");
    EXPECT_EQ(laterFirst.GetText(Query({{"Function", "f"}})), "c");
    EXPECT_EQ(laterFirst.GetText(Query({})), "d");
}

TEST_F(SettingTest, SpecializeAndCopyKeepOnlyTheValuesThatApply) {
    Setting setting("Test.Specialize", "3");
    setting.SetValue("5", Context("Function", "f"));
    setting.SetValue("6", Query({{"Function", "f"}, {"Line", "10"}}));

    // The copy keeps only the values that can apply under Function f and records that context as
    // its own.
    Setting forF(setting, Context("Function", "f"));
    EXPECT_EQ(forF.GetName(), "Test.Specialize");
    EXPECT_EQ(FindSetting("Test.Specialize"), &setting);  // the copy is not registered
    // Slot 13 is Function's instance slot.
    EXPECT_EQ(forF.GetContext().Get(13), "f");
    EXPECT_EQ(forF.GetText(Context()), "5");
    EXPECT_EQ(forF.GetText(Context("Line", "10")), "6");

    Setting forG(setting, Context("Function", "g"));
    // Neither value for f applies under g, so only the default is left.
    EXPECT_EQ(forG.GetText(Context()), "3");
    EXPECT_EQ(forG.GetText(Context("Line", "10")), "3");

    // The original is untouched; its own context is still empty.
    EXPECT_EQ(setting.GetText(Context("Function", "f")), "5");
    EXPECT_TRUE(setting.GetContext().IsEmpty());

    // Specialize narrows the setting in place; with both attributes fixed only "6" applies and the
    // setting no longer depends on context.
    setting.Specialize(Query({{"Function", "f"}, {"Line", "10"}}));
    EXPECT_TRUE(setting.IsFixed());
    EXPECT_EQ(setting.GetText(Context()), "6");
}

TEST_F(SettingTest, QueryOutsideTheOwnContextIsAnInternalFailure) {
    Setting setting("Test.OwnContext", "1", Context("Tool", "t"));
    EXPECT_EQ(setting.GetText(Context("Tool", "t")), "1");
    // Cleared first so LastAssertion reports the check made by this query.
    Utility::ClearLastAssertion();
    // A query that conflicts with the setting's own context fails an internal check instead of
    // returning a value.
    EXPECT_THROW(setting.GetText(Context("Tool", "u")), Utility::RukException);
    EXPECT_EQ(Utility::LastAssertion().condition, "context_.Intersects(query)");
}

TEST_F(SettingTest, RegistryIsCaseInsensitiveKeepsTheFirstAndForgetsDestroyed) {
    {
        Setting first("Test.Registry", "1");
        Setting second("TEST.registry", "2");
        // Names match without case; the second setting is not registered and its name is posted as
        // a duplicate.
        EXPECT_EQ(FindSetting("test.REGISTRY"), &first);
        EXPECT_EQ(notices_, std::vector<std::string>{"Setting TEST.registry multiply defined."});
    }
    // Leaving the block destroys both settings, which removes the first from the registry.
    EXPECT_EQ(FindSetting("Test.Registry"), nullptr);
}

// Each value for an earlier attribute triples the tree; long texts multiply
// with the number of answers. Both stop at the limit with the value unchanged.
TEST_F(SettingTest, ValueTreeGrowthIsBounded) {
    // Each name is an earlier attribute than the one before it, Line back to Machine, so every
    // value adds a question above the existing ones.
    const char* names[] = {"Line", "Function", "File", "Generation", "VA", "Patterns", "Machine"};
    Setting setting("Test.Growth", "x");
    std::size_t accepted = 0;
    try {
        for (int round = 0; round < 50; ++round) {
            for (const char* name : names) {
                setting.SetValue(std::to_string(round), Context(name, "v" + std::to_string(round)));
                ++accepted;
            }
        }
        FAIL() << "no limit";
    } catch (const Utility::ValueError& error) {
        EXPECT_STREQ(error.what(), "Too many context-dependent values for setting Test.Growth");
    }
    EXPECT_GE(accepted, 5u);  // each of these multiplies the tree by nine
    EXPECT_LE(EstimateBytes(setting.GetRoot()), Setting::kMaxValueTreeBytes);
    // The general value is still the constructor's "x".
    EXPECT_EQ(setting.GetText(Context()), "x");

    Setting wide("Test.WideText", "");
    // Each value is 1 MiB of text under a new function, so the tree's size grows with the number
    // of answers.
    std::string text(1 << 20, 'a');
    int given = 0;
    // given counts the values accepted before the throw; the one that raised it is not stored.
    EXPECT_THROW(
        for (; given < 100;
             ++given) { wide.SetValue(text, Context("Function", std::to_string(given))); },
        Utility::ValueError);
    EXPECT_GT(given, 8);
    // The rejected function reads the empty default, while the first function still has its full
    // text.
    EXPECT_EQ(wide.GetText(Context("Function", std::to_string(given))), "");
    EXPECT_EQ(wide.GetText(Context("Function", "0")), text);
}

TEST_F(SettingTest, EnvironmentGivesTheDefaultOfThreeSettingsOnly) {
    struct Case {
        const char* name;
        bool readsEnvironment;
    } cases[] = {
        {"Extensions", true},
        {"CfgPersist.PersistFile", true},
        {"UseBuiltin_HRESULT_FROM_WIN32", true},
        {"RunDirectory", false},
        {"Test.Environment", false},
    };
    for (const auto& c : cases) {
        // The variable is "QOR." plus the setting name; the constructor reads it, so it is set
        // before the first Setting is built and unset before the second.
        std::string variable = std::string("QOR.") + c.name;
        // The last argument 1 makes setenv overwrite any value already in the environment.
        ASSERT_EQ(setenv(variable.c_str(), "from-environment", 1), 0);
        Setting setting(c.name, "default");
        EXPECT_EQ(setting.GetText(Context()), c.readsEnvironment ? "from-environment" : "default")
            << c.name;
        unsetenv(variable.c_str());
        Setting unset(c.name, "default");
        EXPECT_EQ(unset.GetText(Context()), "default") << c.name;
    }
}

}  // namespace
}  // namespace Qor::Configuration
