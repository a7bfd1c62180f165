/*
 * Checks how Context maps attribute names onto its fixed slots, how it reports unknown names, and
 * how Set, MergeFrom, Clear, Get and Intersects behave. Each test builds contexts through the
 * constructor or Set and reads slots back by index, mostly through the Slot helper. The fixture
 * collects posted notices in notices_, which the tests compare with the exact report lines they
 * expect.
 */
#include "cfg/configuration/Context.h"

#include <gtest/gtest.h>

#include "ConfigurationFixture.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::Configuration {
namespace {

using Testing::ConfigurationTest;
using ContextTest = ConfigurationTest;

// Reads slot i as a string and turns an unset slot into "", so an expected "" in these tests
// stands for an unset slot.
std::string Slot(const Context& c, std::size_t i) {
    return std::string(c.Get(i).value_or(""));
}

// Every attribute name, in any case, fills its class slot with the table's
// spelling of the name and its instance slot with the value.
TEST_F(ContextTest, AttributeNamesFillTheirSlots) {
    // Across the table the instance slot is always the class slot plus eight; Tool is the one name
    // with an instance slot, 7, and no class slot.
    struct Case {
        const char* name;
        int classSlot;  // -1: none
        std::size_t instanceSlot;
        const char* canonical;
    } cases[] = {
        {"Machine", 0, 8, "Machine"},
        {"inference", 0, 8, "Inference"},
        {"PATTERNS", 1, 9, "Patterns"},
        {"Checker", 1, 9, "Checker"},
        {"Rule", 1, 9, "Rule"},
        {"va", 2, 10, "VA"},
        {"SSM", 2, 10, "SSM"},
        {"fsm", 2, 10, "FSM"},
        {"CfgPool", 2, 10, "CFGPool"},
        {"Binary", 3, 11, "Binary"},
        {"Generation", 3, 11, "Generation"},
        {"file", 4, 12, "File"},
        {"Function", 5, 13, "Function"},
        {"LINE", 6, 14, "Line"},
        {"tool", -1, 7, nullptr},
    };
    // For each name with value "v", every slot is checked: only the class slot holds the canonical
    // spelling, only the instance slot holds "v", and all others stay unset.
    for (const auto& c : cases) {
        Context context(c.name, "v");
        for (std::size_t i = 0; i < Context::kAttributeCount; ++i) {
            std::string expected;
            if (c.classSlot >= 0 && i == static_cast<std::size_t>(c.classSlot)) {
                expected = c.canonical;
            } else if (i == c.instanceSlot) {
                expected = "v";
            }
            EXPECT_EQ(Slot(context, i), expected) << c.name << " slot " << i;
        }
        // Without a value only the class slot is set.
        Context classOnly(c.name, "");
        EXPECT_EQ(classOnly.Get(c.instanceSlot), std::nullopt) << c.name;
        // An empty value leaves the instance slot unset, so the context is empty only for Tool,
        // which has no class slot to fill.
        EXPECT_EQ(classOnly.IsEmpty(), c.classSlot < 0) << c.name;
    }
    EXPECT_TRUE(notices_.empty());
}

TEST_F(ContextTest, UnknownNameChangesNothingAndIsReported) {
    Context context("Function", "f");
    Context before = context;
    // An unrecognised name must leave every slot as it was and post exactly one notice.
    context.Set("Planet", "mars");
    EXPECT_EQ(context, before);
    EXPECT_EQ(notices_, std::vector<std::string>{"Class Planet has no instance attribute."});
}

TEST_F(ContextTest, NumberMergeClearAndGet) {
    Context context;
    // The number is stored as its decimal text, sign included, and Set also fills Line's class
    // slot.
    context.Set("Line", std::int64_t{-42});
    EXPECT_EQ(Slot(context, 6), "Line");
    EXPECT_EQ(Slot(context, 14), "-42");

    Context other("Function", "f");
    other.Set("Line", "");  // class slot only: must not clear the line number
    // MergeFrom copies only the slots other has set; other's Line instance slot is unset, so slot
    // 14 keeps "-42" while slot 13 takes "f".
    context.MergeFrom(other);
    EXPECT_EQ(Slot(context, 13), "f");
    EXPECT_EQ(Slot(context, 14), "-42");

    context.Clear();
    EXPECT_TRUE(context.IsEmpty());
    EXPECT_EQ(context.Get(0), std::nullopt);
    // Get bounds-checks its index: kAttributeCount is one past the last slot and raises an
    // internal error rather than returning nullopt.
    EXPECT_THROW(context.Get(Context::kAttributeCount), Utility::RukException);
}

TEST_F(ContextTest, IntersectsUnlessAnAttributeDiffers) {
    struct Case {
        Context a;
        Context b;
        bool intersects;
    } cases[] = {
        {Context(), Context("Function", "f"), true},
        {Context("Function", "f"), Context("Function", "f"), true},
        {Context("Function", "f"), Context("Function", "g"), false},
        {Context("Function", "f"), Context("Function", "F"), false},  // values compare exactly
        {Context("Function", "f"), Context("File", "a"), true},
        {Context("Function", "f"), Context("function", "f"),
         true},  // class name spelt by the table
        {Context("Tool", "t"), Context("Tool", "u"), false},
    };
    // Each pair is checked both ways, so Intersects must be symmetric; an empty context meets
    // anything, and two contexts conflict only when both set the same instance slot to different
    // values.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
    }
}

}  // namespace
}  // namespace Qor::Configuration
