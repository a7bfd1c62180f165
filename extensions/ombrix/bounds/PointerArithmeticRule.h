#pragma once

#include "cfg/expr/Operator.h"
#include "cfg/expr/PointerArithmeticOperators.h"
#include "qorx/QorxApi.h"

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

using IR::IsPointerArithmeticOperator;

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
