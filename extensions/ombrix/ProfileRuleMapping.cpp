/*
 * Answers which defect ids a profile or rule name stands for by finding the name's row in a
 * rule-version table and copying that row's ids, or the ids of every rule row when the profile's
 * own row matched.
 */
#include "extensions/ombrix/ProfileRuleMapping.h"

#include "utility/Assert.h"

namespace Qor::Ombrix {

ProfileRuleMapping::ProfileRuleMapping(Utility::WideStringView ruleName,
                                       Utility::WideStringView /*reserved*/, RuleVersionTable table)
    : profileRulesMappingTable_(table) {
    if (ruleName.empty()) {
        return;
    }
    for (std::int64_t row = 0; row < table.length(); ++row) {
        // Linear scan; the first equal row wins, so a later row with a duplicate name is never
        // found.
        if (table[row].name == ruleName) {
            profileRulesMappingTableIndex_ = static_cast<std::int32_t>(row);
            return;
        }
    }
}

void ProfileRuleMapping::AppendDefectIds(std::vector<int>& defectIds) const {
    if (profileRulesMappingTableIndex_ == -1) {
        return;
    }
    RUK_ASSERT(profileRulesMappingTableIndex_ >= 0 &&
               profileRulesMappingTableIndex_ < profileRulesMappingTable_.length());
    // Row 0 names the profile itself: asking the bounds table for "bounds" appends 26481, 26482,
    // 26483, 26485, 26484, in table order.
    if (profileRulesMappingTableIndex_ != 0) {
        const std::vector<int>& ids =
            profileRulesMappingTable_[profileRulesMappingTableIndex_].defectIds;
        defectIds.insert(defectIds.end(), ids.begin(), ids.end());
        return;
    }
    for (std::int64_t row = 1; row < profileRulesMappingTable_.length(); ++row) {
        const std::vector<int>& ids = profileRulesMappingTable_[row].defectIds;
        defectIds.insert(defectIds.end(), ids.begin(), ids.end());
    }
}

}  // namespace Qor::Ombrix
