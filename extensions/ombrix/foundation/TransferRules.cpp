// The use rules of the transfer callbacks: which access paths an evaluated
// expression or call reads, writes or copies.
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "qorx/PathSource.h"

namespace Qor::Ombrix {
namespace {

using IR::Operator;

Qorx::PathExpr PathOf(Qorx::PathSource* source) {
    if (source == nullptr) {
        return {};
    }
    const Qorx::PathExpr* path = source->GetPath();
    return path != nullptr ? *path : Qorx::PathExpr();
}

bool IsReadWriteOperator(Operator op) {
    return (op >= Operator::AssignPlus && op <= Operator::AssignRightShift) ||
           (op >= Operator::PreIncrement && op <= Operator::PostDecrement);
}

// Comparisons, arithmetic, shifts, bitwise operators and subscripts.
bool IsReadOperator(Operator op) {
    return op >= Operator::LessThan && op <= Operator::Index;
}

// How the value of an assignment's right operand uses its path: none for a
// computed value (a binary operator) or an address, Escape for a value of
// pointer, reference or unknown type, Read otherwise.
std::uint32_t AssignedValueUse(const IR::Expression* value) {
    if (value == nullptr) {
        return 0;
    }
    const IR::Expression* stripped = value->SkipCasts();
    if (stripped->GetArity() == 2 || stripped->GetKind() == Operator::Address) {
        return 0;
    }
    const IR::Type* type = stripped->GetType();
    return type == nullptr || type->IsPointerOrReference() ? Escape : Read;
}

// The callee's type: of the called function, else from the callee expression
// (a symbol's type, or the pointee of the pointer a Dereference goes through).
const IR::Type* CalleeType(IR::CfgNode& call) {
    if (const IR::Expression* function = call.GetFunction();
        function != nullptr && function->GetType() != nullptr) {
        return function->GetType();
    }
    if (call.functionExpression_ == nullptr) {
        return nullptr;
    }
    const IR::Expression* callee = call.functionExpression_->SkipCasts();
    if (callee->GetKind() == Operator::Symbol) {
        return callee->GetSymbol() != nullptr ? callee->GetSymbol()->GetType() : nullptr;
    }
    if (callee->GetKind() == Operator::Dereference && callee->GetChildCount() > 0 &&
        callee->GetChild(0) != nullptr) {
        const IR::Type* pointer = callee->GetChild(0)->SkipCasts()->GetType();
        return pointer != nullptr ? pointer->GetPointee() : nullptr;
    }
    return nullptr;
}

// Read for an argument bound to a pointer-to-const parameter, ReadWrite for
// anything else.
std::uint32_t ArgumentUse(const IR::Type* calleeType, std::size_t argument) {
    if (calleeType == nullptr || !calleeType->IsFunctionOrMethod()) {
        return ReadWrite;
    }
    const Utility::CheckedSpan<IR::Type*> parameters = calleeType->GetParameterTypes();
    if (argument >= parameters.size()) {
        return ReadWrite;
    }
    const IR::Type* parameter = parameters[argument];
    if (parameter == nullptr || !parameter->IsPointer()) {
        return ReadWrite;
    }
    const IR::Type* pointee = parameter->GetPointee();
    return pointee != nullptr && pointee->IsConst() ? Read : ReadWrite;
}

}  // namespace

void FoundationProfileXtension::TransferExpression(IR::CfgNode* node, IR::Expression* expression,
                                                   Qorx::HostWord word, Qorx::PathState* state,
                                                   Qorx::HostWord, Qorx::PathSource* target,
                                                   Qorx::PathSource* source) {
    if (!MayGoOn(node, expression, word, state) || expression == nullptr ||
        pendingTargets.contains(expression)) {
        return;
    }
    const Operator op = expression->GetKind();
    if (op == Operator::Assign) {
        const std::size_t children = expression->GetChildCount();
        if (children > 0 && expression->GetChild(0) != nullptr) {
            pendingTargets.erase(expression->GetChild(0));
        }
        if (children > 1) {
            if (const std::uint32_t use = AssignedValueUse(expression->GetChild(1)); use != 0) {
                MarkUse(state, PathOf(source), use);
            }
        }
        MarkUse(state, PathOf(target), Write);
    } else if (IsReadWriteOperator(op)) {
        MarkUse(state, PathOf(source), ReadWrite);
        MarkUse(state, PathOf(target), ReadWrite);
    } else if (IsReadOperator(op)) {
        MarkUse(state, PathOf(source), Read);
        MarkUse(state, PathOf(target), Read);
    }
}

void FoundationProfileXtension::TransferUse(IR::CfgNode* node, IR::Expression* expression,
                                            Qorx::HostWord word, Qorx::PathState* state,
                                            Qorx::HostWord, Qorx::PathSource* value) {
    if (!MayGoOn(node, expression, word, state) || pendingTargets.contains(expression)) {
        return;
    }
    MarkUse(state, PathOf(value), Read);
}

void FoundationProfileXtension::TransferCall(IR::CfgNode* callNode, Qorx::HostWord context,
                                             Qorx::PathState* state, Qorx::HostWord, Qorx::HostWord,
                                             Qorx::CallArgumentPaths arguments) {
    if (!MayGoOn(callNode, context, state, state)) {
        return;
    }
    const IR::Type* calleeType = callNode != nullptr ? CalleeType(*callNode) : nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        MarkUse(state, arguments[i].path, ArgumentUse(calleeType, i));
    }
}

}  // namespace Qor::Ombrix
