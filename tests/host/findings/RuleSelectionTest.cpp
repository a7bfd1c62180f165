/*
 * Loads the real plug-in once for the suite, registers its extensions, and builds a name table
 * from its catalogue and the enabled extensions. Then checks how profile names, dotted tags,
 * versioned names and plain numbers resolve to ids, and how comma lists add and remove ids from
 * left to right.
 */
#include "host/findings/RuleSelection.h"

#include <gtest/gtest.h>

#include "host/DefectCatalogue.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "host/findings/RuleNames.h"

namespace Qor::Host {
namespace {

// The real plug-in, registered once for the whole test program: its module
// registers only on the first call in the life of the library.
class RuleSelectionTest : public ::testing::Test {
protected:
    // The library leaves its unique_ptr for a raw static so it outlives every test;
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        std::string error;
        plugin_ = PluginLibrary::Load(OMBRIX_PATH, error).release();
        ASSERT_NE(plugin_, nullptr) << error;
        plugin_->GetAnalysisContainer()->RegisterExtensions(registry_);
        auto catalogue = ReadDefectCatalogue(*plugin_, error);
        ASSERT_TRUE(catalogue.has_value()) << error;
        // Built only after registration, because it reads the enabled extensions.
        names_ = new RuleNames(*catalogue, registry_.GetEnabledExtensions());
    }
    // Undoes setup in reverse: the table goes first, and the extensions are unregistered before
    // the library that holds their code is deleted.
    static void TearDownTestSuite() {
        delete names_;
        plugin_->GetAnalysisContainer()->UnregisterExtensions(registry_);
        delete plugin_;
    }

    // On a parse error this records a failure and returns an empty set, so the caller's comparison
    // fails too.
    static std::set<int> Select(const std::string& list) {
        std::string error;
        std::optional<std::set<int>> ids = ParseRuleSelection(list, *names_, error);
        EXPECT_TRUE(ids.has_value()) << list << ": " << error;
        return ids.value_or(std::set<int>{});
    }

    // static inline, so every test in the suite shares one plug-in, registry and name table.
    static inline PluginLibrary* plugin_ = nullptr;
    static inline HostRegistry registry_;
    static inline RuleNames* names_ = nullptr;
};

TEST_F(RuleSelectionTest, NamesResolveThroughTheExtensionsAndTheCatalogue) {
    EXPECT_EQ(names_->GetProfiles(), (std::set<std::string>{"bounds", "type"}));
    EXPECT_EQ(names_->GetRegisteredIds(), (std::set<int>{26481, 26482, 26483, 26484, 26485, 26490,
                                                         26491, 26492, 26493, 26494, 26495}));
    EXPECT_EQ(names_->GetConstIds(),
              (std::set<int>{26400, 26401, 26402, 26403, 26404, 26410, 26450, 26451, 26452}));
    // 26400 has no profile tag, so its tag is empty.
    EXPECT_EQ(names_->GetTag(26483), "bounds.2");
    EXPECT_EQ(names_->GetTag(26400), "");
    // bounds0.200000 and type0.500000 map to the same ids as bounds.2 and type.5; a bare profile
    // name gives all five of its ids.
    const std::pair<const char*, std::set<int>> cases[] = {
        {"bounds0.200000", {26482, 26483}},
        {"type0.500000", {26494}},
        {"bounds.2", {26482, 26483}},
        {"bounds.3", {26485}},
        {"type.6", {26495}},
        {"26482", {26482}},
        {"bounds", {26481, 26482, 26483, 26484, 26485}},
    };
    for (const auto& [name, ids] : cases) {
        EXPECT_EQ(names_->Resolve(name), ids) << name;
    }
    // Resolution is case-sensitive and needs a known version; it rejects an empty name, an id in
    // neither set, and a number too large for int.
    for (const char* unknown : {"Bounds", "bounds0.1", "", "26480", "type.9", "99999999999"}) {
        EXPECT_FALSE(names_->Resolve(unknown).has_value()) << unknown;
    }
}

TEST_F(RuleSelectionTest, ListsAddAndRemoveInOrder) {
    // An empty list means every registered id, but none of the const ids.
    EXPECT_EQ(Select(""), names_->GetRegisteredIds());
    EXPECT_EQ(Select("bounds.2, 26490"), (std::set<int>{26482, 26483, 26490}));
    // Items apply in turn: bounds adds five ids, -26484 drops one and -bounds.2 drops two, leaving
    // 26481 and 26485.
    EXPECT_EQ(Select("bounds,-26484,-bounds.2"), (std::set<int>{26481, 26485}));
    std::set<int> withoutType5 = names_->GetRegisteredIds();
    withoutType5.erase(26494);
    EXPECT_EQ(Select("-type.5"), withoutType5);
    EXPECT_EQ(Select("const").size(), 9u);
    // '*' gives the 11 registered ids; const adds 9 more, for 20.
    EXPECT_EQ(Select("*,const").size(), 20u);
    // An add after removing the whole profile brings back just that id.
    EXPECT_EQ(Select("bounds,-bounds,26481"), (std::set<int>{26481}));

    std::string error;
    EXPECT_FALSE(ParseRuleSelection("bounds,nonsense", *names_, error).has_value());
    EXPECT_EQ(error, "unknown check 'nonsense'");
    // A lone minus is a removal with an empty name, so the name is reported as unknown.
    EXPECT_FALSE(ParseRuleSelection("-", *names_, error).has_value());
    EXPECT_EQ(error, "unknown check ''");
}

}  // namespace
}  // namespace Qor::Host
