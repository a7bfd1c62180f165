/*
 * Builds the bounds and type profiles' rule-version tables and hands them out as views onto
 * function-local static arrays.
 */
#include "extensions/ombrix/RuleVersionTable.h"

#include <array>

#include "extensions/ombrix/DefectIds.h"

namespace Qor::Ombrix {

RuleVersionTable BoundsRuleVersions() {
    // A function-local static is built once, with thread-safe initialisation, and outlives every
    // call, so the pointer in the returned view stays valid.
    static const std::array<RuleVersion, 5> table = {{
        {u"bounds", {}},
        {u"bounds0.100000", {DefectIds::NoPointerArithmetic}},
        {u"bounds0.200000", {DefectIds::NoDynamicArrayIndexing, DefectIds::StaticIndexOutOfRange}},
        {u"bounds0.300000", {DefectIds::NoArrayToPointerDecay}},
        {u"bounds0.400000", {DefectIds::NoUncheckedStdFunctions}},
    }};
    // The view holds only the array's address and its row count of 5.
    return RuleVersionTable(table.data(), static_cast<std::int64_t>(table.size()));
}

RuleVersionTable TypesRuleVersions() {
    static const std::array<RuleVersion, 7> table = {{
        {u"type", {}},
        {u"type0.100000", {DefectIds::NoReinterpretCast}},
        {u"type0.200000", {DefectIds::NoStaticDowncast}},
        {u"type0.300000", {DefectIds::NoConstCast}},
        {u"type0.400000", {DefectIds::NoCstyleCast}},
        {u"type0.500000", {DefectIds::VarUseBeforeInit}},
        {u"type0.600000", {DefectIds::MemberUninit}},
    }};
    return RuleVersionTable(table.data(), static_cast<std::int64_t>(table.size()));
}

}  // namespace Qor::Ombrix
