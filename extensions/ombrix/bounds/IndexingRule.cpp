/*
 * Extracts the base and index of an Index expression and judges the access by the base's type.
 * Indexing through a pointer counts as pointer arithmetic, and indexing an array needs a constant
 * within range.
 */
#include "extensions/ombrix/bounds/IndexingRule.h"

#include <cstdint>

#include <string>
#include <string_view>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "extensions/ombrix/bounds/PointerArithmeticRule.h"
#include "qorx/Format.h"

namespace Qor::Ombrix {

namespace {

// Built once on first use and shared by every report.
const Qorx::WideString& DynamicIndexMessage() {
    static const Qorx::WideString message = WithRuleLink(
        u"Only index into arrays using constant expressions. ", u"bounds.2", HelpLinks::Bounds2);
    return message;
}

// Arguments: the index (long long), the upper bound (long long), the array's name.
const Qorx::WideString& IndexOutOfRangeFormat() {
    static const Qorx::WideString format = WithRuleLink(
        u"Value %lld is outside the bounds (0, %lld) of variable '%s'. Only index into arrays "
        u"using constant expressions that are within bounds of the array. ",
        u"bounds.2", HelpLinks::Bounds2);
    return format;
}

// n - 1, or 0 for an empty array. Computed with wrap-around so that a
// malformed count of INT64_MIN cannot overflow.
std::int64_t UpperBound(std::int64_t count) {
    if (count == 0) {
        return 0;
    }
    // For count 3 this gives 2; for INT64_MIN the unsigned subtraction wraps to INT64_MAX instead
    // of overflowing.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(count) - 1u);
}

}  // namespace

IndexOperands GetIndexOperands(const IR::Expression& indexExpression) {
    // Fewer than two children means an operand is missing, so both fields stay null.
    if (indexExpression.GetChildCount() < 2) {
        return {};
    }
    IR::Expression* base = indexExpression.GetChild(0);
    // Only one Address layer is looked through; a nested Address or a cast stays as the base.
    if (base != nullptr && base->GetKind() == IR::Operator::Address) {
        base = base->GetChildCount() > 0 ? base->GetChild(0) : nullptr;
    }
    IR::Expression* index = indexExpression.GetChild(1);
    if (base == nullptr || index == nullptr) {
        return {};
    }
    return IndexOperands{base, index};
}

void CheckIndexedAccess(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                        const IR::Expression& base, const IR::Expression& index) {
    IR::Type* baseType = base.GetType();
    if (baseType == nullptr) {
        return;
    }
    const IR::Type* type = baseType->SkipModifiers()->SkipAliases();
    if (type == nullptr) {
        return;
    }
    // Indexing through a pointer is reported as 26481 with the pointer-arithmetic message,
    // whatever the index is.
    if (type->GetKind() == IR::TypeKind::Pointer) {
        ReportDefect(extension, node, DefectIds::NoPointerArithmetic, PointerArithmeticMessage());
        return;
    }
    if (type->GetKind() != IR::TypeKind::Array) {
        return;
    }
    const std::int64_t count = type->GetElementCount();
    // A non-Constant index is reported as 26482 without any range check.
    if (index.GetKind() != IR::Operator::Constant) {
        ReportDefect(extension, node, DefectIds::NoDynamicArrayIndexing, DynamicIndexMessage());
        return;
    }
    const std::int64_t value = index.GetIntegerValue();
    // For an array of 4 elements indexed by Constant 4 or -1 this test fails, and the message
    // reads "Value 4 is outside the bounds (0, 3) ...".
    if (0 <= value && value < count) {
        return;
    }
    // The base is printed as the expression printer shows it and widened to fill the wide format's
    // %s.
    const std::string printed = IR::Print(&base, IR::kPrintDefault);
    const Qorx::WideString name = Qorx::Widen(std::string_view(printed));
    const Qorx::WideString message =
        Qorx::Format(IndexOutOfRangeFormat().c_str(), static_cast<long long>(value),
                     static_cast<long long>(UpperBound(count)), name.c_str());
    ReportDefect(extension, node, DefectIds::StaticIndexOutOfRange, message);
}

}  // namespace Qor::Ombrix
