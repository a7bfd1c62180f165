/*
 * Checks the assertion macro and path stripping. A failing RUK_ASSERT throws RukException and
 * records the condition as written, the file relative to the project and the line. A passing check
 * throws nothing. StripProjectPrefix leaves paths without the project prefix unchanged and turns
 * null into an empty string.
 */
#include "utility/Assert.h"

#include <gtest/gtest.h>

#include "utility/RukException.h"

namespace Qor::Utility {
namespace {

TEST(AssertTest, FailedCheckRaisesAndRecordsConditionFileAndLine) {
    ClearLastAssertion();
    int line = 0;
    try {
        // The number of the next line is taken, so it equals the line that holds RUK_ASSERT.
        line = __LINE__ + 1;
        RUK_ASSERT(1 + 1 == 3);
        FAIL() << "no exception";
    } catch (const RukException&) {
    }
    EXPECT_EQ(LastAssertion().condition, "1 + 1 == 3");
    EXPECT_EQ(LastAssertion().file, "tests/utility/AssertTest.cpp");
    EXPECT_EQ(LastAssertion().line, static_cast<std::uint32_t>(line));
}

TEST(AssertTest, QuotedReasonKeepsItsSpelling) {
    EXPECT_THROW(RUK_ASSERT(!"Unknown integral size"), RukException);
    // The condition is recorded as source text, so the quotes inside it stay as written.
    EXPECT_EQ(LastAssertion().condition, "!\"Unknown integral size\"");
}

TEST(AssertTest, PassingCheckDoesNothing) { EXPECT_NO_THROW(RUK_ASSERT(2 > 1)); }

TEST(AssertTest, StripsLeadingDirectoriesOfAbsolutePaths) {
    // Everything up to and including "src/sentrel/" is removed.
    EXPECT_EQ(StripProjectPrefix("/home/x/src/sentrel/cfg/type/Type.cpp"), "cfg/type/Type.cpp");
    EXPECT_EQ(StripProjectPrefix("extensions/ombrix/Module.cpp"), "extensions/ombrix/Module.cpp");
    EXPECT_EQ(StripProjectPrefix("/elsewhere/file.cpp"), "/elsewhere/file.cpp");
    EXPECT_EQ(StripProjectPrefix(nullptr), "");
}

}  // namespace
}  // namespace Qor::Utility
