/*
 * Tests that AppendDefectIds checks its row index against the bounds rule table. An index outside
 * the table throws RukException, leaves the output untouched and records the failed assertion with
 * its file and condition, while the last row appends its id. MappingAt exposes the protected
 * constructor so that tests can place a mapping at any row.
 */
#include "extensions/ombrix/ProfileRuleMapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::Ombrix {
namespace {

// A mapping placed at an arbitrary row, as construction never places one.
class MappingAt : public ProfileRuleMapping {
public:
    MappingAt(RuleVersionTable table, std::int32_t index) : ProfileRuleMapping(table, index) {}
};

TEST(ProfileRuleMappingTest, RowOutsideTheTableIsAnInternalError) {
    // Row 4 is the last valid row, as the next test shows, so 5 is one past the end, 6 is further
    // past it and -2 is negative. The assertion record is cleared on each pass so that the record
    // read below belongs to this index.
    for (std::int32_t index : {5, 6, -2}) {
        Utility::ClearLastAssertion();
        std::vector<int> ids{7};
        EXPECT_THROW(MappingAt(BoundsRuleVersions(), index).AppendDefectIds(ids),
                     Utility::RukException)
            << index;
        EXPECT_EQ(ids, std::vector<int>{7});
        const Utility::AssertionRecord& record = Utility::LastAssertion();
        EXPECT_EQ(record.file, "extensions/ombrix/ProfileRuleMapping.cpp");
        EXPECT_EQ(record.condition,
                  "profileRulesMappingTableIndex_ >= 0 && profileRulesMappingTableIndex_ < "
                  "profileRulesMappingTable_.length()");
    }
}

TEST(ProfileRuleMappingTest, LastRowIsInside) {
    std::vector<int> ids;
    MappingAt(BoundsRuleVersions(), 4).AppendDefectIds(ids);
    EXPECT_EQ(ids, std::vector<int>{26484});
}

}  // namespace
}  // namespace Qor::Ombrix
