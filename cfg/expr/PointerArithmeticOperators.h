#pragma once

#include "cfg/expr/Operator.h"

namespace Qor::IR {

// The operators that are pointer arithmetic when their operand is a pointer:
// the additive compound assignments, the four increments and decrements,
// Plus and Minus. Shared by the bounds checker and the host that places its
// findings, so both look at the same operators.
constexpr bool IsPointerArithmeticOperator(Operator op) {
    switch (op) {
        case Operator::AssignPlus:
        case Operator::AssignMinus:
        case Operator::PreIncrement:
        case Operator::PreDecrement:
        case Operator::PostIncrement:
        case Operator::PostDecrement:
        case Operator::Plus:
        case Operator::Minus:
            return true;
        default:
            return false;
    }
}

}  // namespace Qor::IR
