#pragma once

#include <string>

namespace Qor::IR {

class Expression;

// The debug form of an expression tree, with operator names: "<NULL>",
// "CST(3)", "Operator::Plus(Operator::Symbol(a),CST(1))", ... Any depth is
// fine (no recursion). Nop is the internal error "Not handled"; Parameter,
// CalleeParameter, ReturnValue, UnboundReference and unknown operators are
// the internal error "expression Operator not implemented" (RukException).
std::string DebugString(const Expression* expr);

}  // namespace Qor::IR
