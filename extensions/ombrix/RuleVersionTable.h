#pragma once

#include <cstdint>
#include <vector>

#include "utility/WideString.h"

namespace Qor::Ombrix {

// One row of a profile's rule-version table: a rule name and the defects it
// stands for. Row 0 carries the profile's own name and no defects.
struct RuleVersion {
    Utility::WideString name;
    std::vector<int> defectIds;
};

// A view of a rule-version table: the first row and the row count.
class RuleVersionTable {
public:
    constexpr RuleVersionTable() noexcept = default;
    constexpr RuleVersionTable(const RuleVersion* rows, std::int64_t count) noexcept
        : rows_(rows), count_(count) {}

    constexpr std::int64_t length() const noexcept { return count_; }
    // `index` must be within 0 .. length() - 1.
    const RuleVersion& operator[](std::int64_t index) const { return rows_[index]; }

private:
    const RuleVersion* rows_ = nullptr;
    std::int64_t count_ = 0;
};

// The two profiles' tables, built on first use and kept until the library is
// unloaded:
//   bounds: "bounds"; "bounds0.100000" 26481; "bounds0.200000" 26482, 26483;
//           "bounds0.300000" 26485; "bounds0.400000" 26484
//   type:   "type"; "type0.100000" 26490 ... "type0.600000" 26495
RuleVersionTable BoundsRuleVersions();
RuleVersionTable TypesRuleVersions();

}  // namespace Qor::Ombrix
