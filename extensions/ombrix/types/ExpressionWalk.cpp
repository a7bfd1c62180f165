/*
 * Walks one expression tree iteratively through the reusable `stack_` of Steps. Each step carries
 * a written flag and a reachesResult flag downward. Symbol leaves reached as written are removed
 * from the pending locals, and written member accesses on the result path are collected. Casts are
 * checked when popped, so an outer cast is checked before the casts it contains.
 */
#include "extensions/ombrix/types/ExpressionWalk.h"

#include "cfg/expr/Expression.h"
#include "extensions/ombrix/types/CastRules.h"

namespace Qor::Ombrix {

namespace {

// These are exactly the cast kinds that CheckCast has a rule for.
bool IsCheckedCast(IR::Operator op) {
    return op == IR::Operator::StaticCast || op == IR::Operator::ReinterpretCast ||
           op == IR::Operator::ConstCast || op == IR::Operator::TypeCast;
}

// An index past the end gives null, and the walk skips null steps.
IR::Expression* ChildOrNull(const IR::Expression& expression, std::size_t index) {
    return index < expression.GetChildCount() ? expression.GetChild(index) : nullptr;
}

}  // namespace

void ExpressionWalk::Walk(IR::CfgNode* node, IR::Expression* expression, bool written,
                          bool checkCasts, PendingLocals& pending,
                          std::vector<IR::Symbol*>& writtenMembers) {
    // The stack is a member so that its allocation is reused from one Walk to the next; clearing
    // it discards nothing, since each Walk returns only once the stack is empty.
    stack_.clear();
    stack_.push_back(Step{expression, written, true});
    while (!stack_.empty()) {
        const Step step = stack_.back();
        stack_.pop_back();
        IR::Expression* e = step.expression;
        if (e == nullptr) {
            continue;
        }
        const IR::Operator kind = e->GetKind();
        if (kind == IR::Operator::Symbol) {
            // A write initialises the local, so it no longer needs a report; a read leaves it
            // pending.
            if (step.written) {
                ErasePending(pending, e->GetSymbol());
            }
        } else if (kind == IR::Operator::Dot || kind == IR::Operator::Arrow) {
            // A member is recorded only when it is both written and part of the tree's result, and
            // the object expression below inherits both flags.
            if (step.written && step.reachesResult && e->GetSymbol() != nullptr) {
                writtenMembers.push_back(e->GetSymbol());
            }
            stack_.push_back(Step{ChildOrNull(*e, 0), step.written, step.reachesResult});
        } else if (kind == IR::Operator::Assign) {
            // Popped in reverse: the value first, then the target, which is written.
            stack_.push_back(Step{ChildOrNull(*e, 0), true, step.reachesResult});
            // The value keeps the incoming written flag, so a value in an argument walked as
            // written also erases its symbols.
            stack_.push_back(Step{ChildOrNull(*e, 1), step.written, step.reachesResult});
        } else if (IR::IsCompoundAssignOperator(kind)) {
            // The target's member result is discarded.
            stack_.push_back(Step{ChildOrNull(*e, 0), step.written, false});
            // The compound target is not flagged as written, so a read-modify-write of a pending
            // local does not remove it from the pending set.
            stack_.push_back(Step{ChildOrNull(*e, 1), step.written, step.reachesResult});
        } else {
            if (checkCasts && IsCheckedCast(kind)) {
                CheckCast(extension_, node, *e);
            }
            PushInOrder(*e, step);
        }
    }
}

// Children are pushed from last to first so that the first child is popped first. With children
// (a, null, c), c is pushed with reachesResult and then a without it, and a is visited first.
void ExpressionWalk::PushInOrder(IR::Expression& expression, const Step& step) {
    // Only the last child that is there decides the member result.
    bool lastPresent = true;
    for (std::size_t i = expression.GetChildCount(); i > 0; --i) {
        IR::Expression* child = expression.GetChild(i - 1);
        if (child == nullptr) {
            continue;
        }
        stack_.push_back(Step{child, step.written, step.reachesResult && lastPresent});
        lastPresent = false;
    }
}

}  // namespace Qor::Ombrix
