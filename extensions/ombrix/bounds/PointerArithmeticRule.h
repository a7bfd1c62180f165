#pragma once

#include "cfg/expr/Operator.h"
#include "qorx/QorxApi.h"

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The operators the pointer-arithmetic rule looks at: the additive compound
// assignments, the four increments and decrements, Plus and Minus.
constexpr bool IsPointerArithmeticOperator(IR::Operator op) {
    switch (op) {
        case IR::Operator::AssignPlus:
        case IR::Operator::AssignMinus:
        case IR::Operator::PreIncrement:
        case IR::Operator::PreDecrement:
        case IR::Operator::PostIncrement:
        case IR::Operator::PostDecrement:
        case IR::Operator::Plus:
        case IR::Operator::Minus:
            return true;
        default:
            return false;
    }
}

// Reports 26481 at `node` when the arithmetic expression `expression` itself
// is typed as a pointer (its operands' types do not matter: the difference of
// two pointers is an integer and is not reported).
void CheckPointerArithmetic(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                            const IR::Expression& expression);

// The fixed 26481 message: "Don't use pointer arithmetic. Use span instead.
// (bounds.1: <help address>)". Also used by the indexing rule for an index
// into a pointer.
const Qorx::WideString& PointerArithmeticMessage();

}  // namespace Qor::Ombrix
