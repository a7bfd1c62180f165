/*
 * Holds the pointer-arithmetic message and the check that reports 26481 for an operator the walk
 * picked as pointer arithmetic.
 */
#include "extensions/ombrix/bounds/PointerArithmeticRule.h"

#include "cfg/expr/Expression.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"

namespace Qor::Ombrix {

const Qorx::WideString& PointerArithmeticMessage() {
    static const Qorx::WideString message = WithRuleLink(
        u"Don't use pointer arithmetic. Use span instead. ", u"bounds.1", HelpLinks::Bounds1);
    return message;
}

void CheckPointerArithmetic(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                            const IR::Expression& expression) {
    const IR::Type* type = expression.GetType();
    // Only the result type decides: an operator whose result is not typed as a pointer, or has no
    // type, is not reported.
    if (type != nullptr && type->IsPointer()) {
        ReportDefect(extension, node, DefectIds::NoPointerArithmetic, PointerArithmeticMessage());
    }
}

}  // namespace Qor::Ombrix
