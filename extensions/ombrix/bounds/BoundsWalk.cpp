/*
 * Walks an expression tree without recursion, using an explicit stack of steps, and hands each
 * Address, Index and pointer-arithmetic operator to its rule.
 */
#include "extensions/ombrix/bounds/BoundsWalk.h"

#include "cfg/expr/Expression.h"
#include "extensions/ombrix/bounds/DecayRule.h"
#include "extensions/ombrix/bounds/IndexingRule.h"
#include "extensions/ombrix/bounds/PointerArithmeticRule.h"

namespace Qor::Ombrix {

void BoundsWalk::Check(IR::CfgNode* node, IR::Expression* expression) {
    stack_.clear();
    stack_.push_back(Step{expression, nullptr, nullptr});
    while (!stack_.empty()) {
        const Step step = stack_.back();
        stack_.pop_back();
        // A step with an index set is the deferred own check of an Index; it is popped only after
        // everything pushed above it.
        if (step.index != nullptr) {
            CheckIndexedAccess(extension_, node, *step.base, *step.index);
            continue;
        }
        IR::Expression* e = step.expression;
        if (e == nullptr) {
            continue;
        }
        const IR::Operator kind = e->GetKind();
        if (kind == IR::Operator::Address) {
            // Reports any decay, then continues with the operand only; no other child of an
            // Address is walked.
            IR::Expression* operand = CheckDecay(extension_, node, *e);
            if (operand != nullptr) {
                stack_.push_back(Step{operand, nullptr, nullptr});
            }
        } else if (kind == IR::Operator::Index) {
            // The base already skips one Address layer, so an Address used as a base gets no decay
            // check.
            const IndexOperands operands = GetIndexOperands(*e);
            if (operands.base == nullptr || operands.index == nullptr) {
                continue;
            }
            // Popped last to first: base, then index, then the Index's own check.
            stack_.push_back(Step{e, operands.base, operands.index});
            stack_.push_back(Step{operands.index, nullptr, nullptr});
            stack_.push_back(Step{operands.base, nullptr, nullptr});
        } else {
            // The own check runs before the children are pushed, so its report precedes theirs.
            if (IsPointerArithmeticOperator(kind)) {
                CheckPointerArithmetic(extension_, node, *e);
            }
            PushChildren(*e);
        }
    }
}

void BoundsWalk::PushChildren(IR::Expression& expression) {
    const std::size_t count = expression.GetChildCount();
    // Pushed in reverse so that child 0 is popped first: children A, B, C are pushed as C, B, A.
    for (std::size_t i = count; i > 0; --i) {
        stack_.push_back(Step{expression.GetChild(i - 1), nullptr, nullptr});
    }
}

}  // namespace Qor::Ombrix
