// The use rules of the transfer callbacks: which access paths an evaluated
// expression or call reads, writes or copies.
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "extensions/ombrix/foundation/ValueOrigins.h"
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

// The path of what an origin reaches: the variable, or what it points to.
Qorx::PathExpr PathOf(const ValueOrigin& origin) {
    const Qorx::PathExpr variable(origin.variable);
    if (!origin.pointee) {
        return variable;
    }
    const IR::Type* type = variable.Type();
    return variable.Deref(type != nullptr ? type->GetPointee() : nullptr, true);
}

bool IsReadWriteOperator(Operator op) {
    return (op >= Operator::AssignPlus && op <= Operator::AssignRightShift) ||
           (op >= Operator::PreIncrement && op <= Operator::PostDecrement);
}

// Comparisons, arithmetic, shifts, bitwise operators and subscripts.
bool IsReadOperator(Operator op) {
    return op >= Operator::LessThan && op <= Operator::Index;
}

bool IsAggregate(const IR::Expression* value) {
    return value->GetKind() == Operator::StructInit || value->GetKind() == Operator::ArrayInit;
}

// A value that may give write access to what some variables point to (see
// ValueOrigins): a non-const pointer or reference, or an aggregate holding one.
// `type` is the type of what receives the value (the value's own when not
// known): a qualification conversion to pointer to const need not show as a
// cast.
bool MayCarryAccess(const IR::Expression* value, const IR::Type* type) {
    if (type == nullptr) {
        type = value->GetType();
    }
    return IsAggregate(value->SkipCasts()) ||
           (type != nullptr && type->IsPointerOrReference() && GivesWriteAccess(type));
}

// A function's type, or that of the function a pointer points to.
const IR::Type* FunctionTypeOf(const IR::Type* type) {
    if (type != nullptr && type->IsPointer() && type->GetPointee() != nullptr &&
        type->GetPointee()->IsFunctionOrMethod()) {
        return type->GetPointee();
    }
    return type;
}

// A pointer value read from memory (`p->next`, `a[i]`, `*pp`) and passed on
// as a pointer.
bool IsStoredPointer(const IR::Expression* argument) {
    const IR::Expression* stripped = argument->SkipCasts();
    const Operator op = stripped->GetKind();
    const IR::Type* type = stripped->GetType();
    return argument->GetType() != nullptr && argument->GetType()->IsPointer() && type != nullptr &&
           type->IsPointer() &&
           (op == Operator::Arrow || op == Operator::Dot || op == Operator::Index ||
            op == Operator::Dereference);
}

// A variable of the function (a local, a temporary or a parameter), whose
// copies the host's alias analysis follows.
bool IsLocalVariable(const IR::Expression* target) {
    if (target == nullptr || target->GetKind() != Operator::Symbol ||
        target->GetSymbol() == nullptr) {
        return false;
    }
    const IR::SymbolKind kind = target->GetSymbol()->GetKind();
    return kind == IR::SymbolKind::Local || kind == IR::SymbolKind::Temporary ||
           kind == IR::SymbolKind::Parameter;
}

bool IsTemporary(const IR::Expression* target) {
    return target != nullptr && target->GetKind() == Operator::Symbol &&
           target->GetSymbol() != nullptr &&
           target->GetSymbol()->GetKind() == IR::SymbolKind::Temporary;
}

// The callee's type: of the called function, else from the callee expression
// (a symbol's type, or the pointee of the pointer a Dereference goes through);
// through a function pointer, the type of the function it points to.
const IR::Type* CalleeType(IR::CfgNode& call) {
    if (const IR::Expression* function = call.GetFunction();
        function != nullptr && function->GetType() != nullptr) {
        return FunctionTypeOf(function->GetType());
    }
    if (call.Details().functionExpression == nullptr) {
        return nullptr;
    }
    const IR::Expression* callee = call.Details().functionExpression->SkipCasts();
    if (callee->GetKind() == Operator::Symbol) {
        return callee->GetSymbol() != nullptr ? FunctionTypeOf(callee->GetSymbol()->GetType())
                                              : nullptr;
    }
    if (callee->GetKind() == Operator::Dereference && callee->GetChildCount() > 0 &&
        callee->GetChild(0) != nullptr) {
        const IR::Type* pointer = callee->GetChild(0)->SkipCasts()->GetType();
        return pointer != nullptr ? pointer->GetPointee() : nullptr;
    }
    return nullptr;
}

// Read for an argument bound to a pointer-to-const parameter or to a
// reference to a const object (not a const pointer: `int* const&` still
// writes through), ReadWrite for anything else.
std::uint32_t ArgumentUse(const IR::Type* calleeType, std::size_t argument) {
    if (calleeType == nullptr || !calleeType->IsFunctionOrMethod()) {
        return ReadWrite;
    }
    const Utility::CheckedSpan<IR::Type*> parameters = calleeType->GetParameterTypes();
    if (argument >= parameters.size()) {
        return ReadWrite;
    }
    const IR::Type* parameter = parameters[argument];
    if (parameter == nullptr || (!parameter->IsPointer() && !parameter->IsReference())) {
        return ReadWrite;
    }
    const IR::Type* pointee = parameter->GetPointee();
    if (pointee == nullptr || !pointee->IsConst()) {
        return ReadWrite;
    }
    const bool refersToPointer =
        parameter->IsReference() && (pointee->IsPointer() || pointee->IsReference());
    return refersToPointer && GivesWriteAccess(pointee) ? ReadWrite : Read;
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
            MarkAssignedValue(state, expression->GetChild(0), expression->GetChild(1),
                              PathOf(source));
        }
        MarkUse(state, PathOf(target), Write);
    } else if (IsReadWriteOperator(op)) {
        // `x += *p` only reads its right operand.
        MarkUse(state, PathOf(source), Read);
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
    const std::vector<IR::CallArgument>* expressions =
        callNode != nullptr ? &callNode->GetArguments() : nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::uint32_t use = ArgumentUse(calleeType, i);
        const IR::Expression* argument = expressions != nullptr && i < expressions->size()
                                             ? (*expressions)[i].expression
                                             : nullptr;
        if (use == ReadWrite && argument != nullptr && IsStoredPointer(argument)) {
            // The callee gets a copy of a pointer held in memory: it may write
            // what that pointer points to, not the memory holding it.
            const Qorx::PathExpr held = arguments[i].path;
            MarkUse(state, held, Read);
            MarkUse(state, held.Deref(argument->SkipCasts()->GetType()->GetPointee(), true),
                    ReadWrite);
            continue;
        }
        MarkUse(state, arguments[i].path, use);
        // What the argument gives the callee access to (`c ? p : q`, `Box{p}`)
        // may have no path of its own.
        if (use == ReadWrite && argument != nullptr && MayCarryAccess(argument, nullptr)) {
            for (const ValueOrigin& origin : ValueOrigins(argument)) {
                MarkUse(state, PathOf(origin), ReadWrite);
            }
        }
    }
}

void FoundationProfileXtension::MarkAssignedValue(Qorx::PathState* state,
                                                  const IR::Expression* target,
                                                  const IR::Expression* value,
                                                  Qorx::PathExpr source) {
    if (value == nullptr) {
        return;
    }
    // A copy that gives write access to what it points to (or holds) lets the
    // pointee escape, whatever form the copy takes (`?:`, arithmetic,
    // `&p->m`, a reference bound to `*p`, an aggregate, a closure), unless it
    // goes to a local variable: the host's aliases follow those.
    const IR::Type* receiver = target != nullptr ? target->GetType() : nullptr;
    if ((IsAggregate(value->SkipCasts()) || !IsLocalVariable(target)) &&
        MayCarryAccess(value, receiver)) {
        for (const ValueOrigin& origin : ValueOrigins(value)) {
            MarkUse(state, PathOf(origin), Escape);
        }
        return;
    }
    const IR::Type* type = value->GetType();
    if ((!IsLocalVariable(target) || IsTemporary(target)) && type != nullptr &&
        type->IsPointerOrReference()) {
        // A pointer or reference to const: the pointee is only read. A
        // temporary of the front end (the value of `c ? p : q`, ...) is
        // followed through the aliases wherever it goes.
        MarkUse(state, source, Read);
        return;
    }
    // Anything else: no use for a computed value or an address; an escape
    // for a value of pointer, reference or unknown type; otherwise a read.
    const IR::Expression* stripped = value->SkipCasts();
    if (stripped->GetArity() == 2 || stripped->GetKind() == Operator::Address) {
        return;
    }
    if (IsStoredPointer(value)) {
        // A copy of a pointer held in memory reaches what that pointer points
        // to, not the memory holding it.
        MarkUse(state, source, Read);
        return;
    }
    const IR::Type* strippedType = stripped->GetType();
    MarkUse(state, source,
            strippedType == nullptr || strippedType->IsPointerOrReference() ? Escape : Read);
}

}  // namespace Qor::Ombrix
