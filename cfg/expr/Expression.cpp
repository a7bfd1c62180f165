#include "cfg/expr/Expression.h"

namespace Qor::IR {

const Expression* Expression::SkipCasts() const {
    const Expression* current = this;
    while (IsCastOperator(current->GetKind())) {
        const Expression* operand = current->GetChild(0);
        if (operand == nullptr) {
            break;
        }
        current = operand;
    }
    return current;
}

}  // namespace Qor::IR
