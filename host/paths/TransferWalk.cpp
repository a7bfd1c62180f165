/*
 * Walks a node's expression trees with an explicit stack. Entering an expression calls
 * VisitExpression; leaving it after its children calls TransferExpression and, where it applies,
 * TransferUse. Each child takes a Context from its parent's operator, and only the Value context
 * counts as a use. For a call, the callee and each argument are walked first, then one
 * TransferCall carries a path per argument. A stop check follows every callback, so the walk ends
 * right after the extension has been told to stop.
 */
#include "host/paths/TransferWalk.h"

#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "host/paths/ExpressionPaths.h"
#include "host/paths/FunctionPathState.h"
#include "host/paths/PathObjects.h"
#include "qorx/QorXtension.h"

namespace Qor::Host {
namespace {

using IR::Operator;

bool IsWritingOperator(Operator op) {
    // Depends on PreIncrement through PostDecrement being consecutive in Operator.
    return IR::IsAssignOperator(op) ||
           (op >= Operator::PreIncrement && op <= Operator::PostDecrement);
}

bool IsArrayTyped(const IR::Expression* expression) {
    return expression != nullptr && expression->GetType() != nullptr &&
           expression->GetType()->IsArray();
}

bool IsNumber(const IR::Type* type) {
    if (type == nullptr) {
        return false;
    }
    switch (type->GetResolvedKind()) {
        case IR::TypeKind::Bool:
        case IR::TypeKind::Char:
        case IR::TypeKind::Int:
        case IR::TypeKind::Float:
        case IR::TypeKind::Enum:
            return true;
        default:
            return false;
    }
}

// A number passed by value: the callee gets a copy of it and no way to the
// object it was read from. (A pointer converted to a number is not one.)
bool IsNumberByValue(const IR::Expression* argument) {
    // Both the type and the type with casts skipped must be numbers: a pointer cast to int keeps
    // its path.
    return argument != nullptr && IsNumber(argument->GetType()) &&
           IsNumber(argument->SkipCasts()->GetType());
}

// A direct call names its target with a Symbol expression; loading it is no use
// of any object.
bool IsFunctionName(const IR::Expression* callee) {
    // The callee must be non-null; WalkCall checks this first.
    return callee->GetKind() == Operator::Symbol && callee->GetSymbol() != nullptr &&
           callee->GetSymbol()->IsFunction();
}

const IR::Expression* Child(const IR::Expression* expression, std::size_t index) {
    // Null when the operand is absent, for example index 1 of a one-operand expression.
    return index < expression->GetChildCount() ? expression->GetChild(index) : nullptr;
}

}  // namespace

bool TransferWalk::Walk(IR::CfgNode& node) {
    if (node.IsNopped()) {
        return true;
    }
    // These kinds evaluate their one expression; every other kind evaluates nothing.
    switch (node.GetKind()) {
        case IR::CfgNodeKind::Expression:
        case IR::CfgNodeKind::Branch:
        case IR::CfgNodeKind::Switch:
        case IR::CfgNodeKind::Return:
        case IR::CfgNodeKind::Throw:
        case IR::CfgNodeKind::CallReturn:
            return WalkTree(node, node.GetExpression());
        case IR::CfgNodeKind::Call:
            return WalkCall(node);
        default:
            return true;
    }
}

bool TransferWalk::WalkCall(IR::CfgNode& node) {
    const IR::Expression* callee = node.Details().functionExpression;
    // A direct call's name is not walked; any other callee, such as a function pointer, is walked
    // as a tree.
    if (callee != nullptr && !IsFunctionName(callee) && !WalkTree(node, callee)) {
        return false;
    }
    std::vector<Qorx::CallArgumentPath> descriptors;
    descriptors.reserve(node.GetArguments().size());
    for (const IR::CallArgument& argument : node.GetArguments()) {
        if (!WalkTree(node, argument.expression)) {
            return false;
        }
        Qorx::CallArgumentPath descriptor{};
        // A number passed by value keeps the value-initialized descriptor, with the empty path.
        if (!IsNumberByValue(argument.expression)) {
            descriptor.path = paths_.GetArgumentPath(argument.expression);
        }
        descriptors.push_back(descriptor);
    }
    extension_.TransferCall(&node, nullptr, &state_, nullptr, nullptr, descriptors);
    return !state_.WasToldToStop();
}

bool TransferWalk::WalkTree(IR::CfgNode& node, const IR::Expression* root) {
    struct Frame {
        const IR::Expression* expression;
        Context context;
        std::size_t next;
    };
    std::vector<Frame> stack;
    // VisitExpression runs before the push, so every expression is seen before its children.
    auto enter = [&](const IR::Expression* expression, Context context) {
        extension_.VisitExpression(nullptr, const_cast<IR::Expression*>(expression));
        stack.push_back(Frame{expression, context, 0});
    };
    if (root == nullptr) {
        return true;
    }
    enter(root, Context::Value);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const IR::Expression* e = frame.expression;
        const Operator op = e->GetKind();
        if (frame.next < e->GetChildCount()) {
            const std::size_t index = frame.next++;
            const IR::Expression* child = e->GetChild(index);
            // A null child is skipped and its parent moves on to the next index.
            if (child == nullptr) {
                continue;
            }
            Context context = Context::Value;
            // Only the first operand gets a special context; the other operands are values.
            if (index == 0 && IsWritingOperator(op)) {
                context = Context::Target;
            } else if (index == 0 && op == Operator::Address) {
                context = Context::Address;
            } else if (index == 0 &&
                       (op == Operator::Dot || (op == Operator::Index && IsArrayTyped(child)))) {
                context = Context::Object;
            } else if (IR::IsCastOperator(op)) {
                // A cast passes its own context to its operand: in `&(T)x`, x takes the Address
                // context.
                context = frame.context;
            }
            enter(child, context);
            continue;
        }
        // The context is copied before pop_back, which invalidates `frame`.
        const Context context = frame.context;
        stack.pop_back();
        IR::CfgNode* at = &node;
        IR::Expression* evaluated = const_cast<IR::Expression*>(e);
        // Leaves get no TransferExpression, only a possible TransferUse.
        if (e->GetChildCount() > 0) {
            FixedPathSource target(paths_.GetLocation(Child(e, 0)));
            FixedPathSource source(paths_.GetLocation(Child(e, 1)));
            extension_.TransferExpression(at, evaluated, nullptr, &state_, nullptr, &target,
                                          &source);
            if (state_.WasToldToStop()) {
                return false;
            }
        }
        // In `a = b`, `a` is a Target and gets no use, while `b` is a Value and gets TransferUse
        // with its location.
        if (context == Context::Value && !IR::IsCastOperator(op)) {
            if (const Qorx::PathExpr used = paths_.GetLocation(e); used.IsValid()) {
                FixedPathSource value(used);
                extension_.TransferUse(at, evaluated, nullptr, &state_, nullptr, &value);
                if (state_.WasToldToStop()) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace Qor::Host
