#pragma once

#include <cstdint>
#include <vector>

#include "extensions/ombrix/RuleVersionTable.h"
#include "utility/WideString.h"

namespace Qor::Ombrix {

// One query of a rule-version table: which defects does a profile or rule name
// stand for. Made on the stack for the query; refers to the table.
class ProfileRuleMapping {
public:
    // Finds the first row whose name equals `ruleName` exactly (same UTF-16
    // units, case-sensitive; the empty name matches nothing). `reserved` is
    // not read.
    ProfileRuleMapping(Utility::WideStringView ruleName, Utility::WideStringView reserved,
                       RuleVersionTable table);

    // Appends, after what `defectIds` holds: nothing when no row matched; the
    // row's defects for a rule row; for the profile's own row (row 0) the
    // defects of every following row in table order. A row index outside the
    // table is an internal error (RukException).
    void AppendDefectIds(std::vector<int>& defectIds) const;

protected:
    // A mapping standing at row `index` of `table`.
    ProfileRuleMapping(RuleVersionTable table, std::int32_t index)
        : profileRulesMappingTable_(table), profileRulesMappingTableIndex_(index) {}

private:
    RuleVersionTable profileRulesMappingTable_;
    std::int32_t profileRulesMappingTableIndex_ = -1;
};

}  // namespace Qor::Ombrix
