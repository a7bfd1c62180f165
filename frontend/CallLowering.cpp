// Calls: every call, operator call, constructor and destructor call, new and
// delete is a Call/CallReturn/CallUnwind triple, its arguments evaluated first
// in order, its value left in a temporary assigned on the CallReturn node.

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/Builtins.h"
#include "frontend/CallBehaviour.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/IrContext.h"
#include "frontend/Locations.h"
#include "frontend/LoweringContext.h"
#include "frontend/MemberHelpers.h"
#include "frontend/TypeLowering.h"
#include "frontend/TypeSize.h"

namespace Qor::FrontEnd {

using IR::Operator;

namespace {

// Maps an atomic operation to its builtin's name for SyntheticCall. BUILTIN is defined empty, so
// only ATOMIC_BUILTIN entries of Builtins.def become cases, each returning its ID spelled as a
// string.
const char* AtomicName(clang::AtomicExpr::AtomicOp op) {
    switch (op) {
#define BUILTIN(ID, TYPE, ATTRS)
#define ATOMIC_BUILTIN(ID, TYPE, ATTRS) \
    case clang::AtomicExpr::AO##ID:     \
        return #ID;
#include "clang/Basic/Builtins.def"
    }
    // Reached for an operation that matched no ATOMIC_BUILTIN case; the call is still emitted,
    // under this generic name.
    return "__atomic";
}

// A copy or move the compiler inserted (passing or returning by value, a
// capture), as opposed to one the user spelled with parentheses or braces.
bool IsImplicitCopy(const clang::CXXConstructExpr* expression) {
    // All three tests must hold. The constructor is copy or move, the construction has no
    // parentheses or braces around its arguments, and it is not the T(...) temporary-object form.
    // ConstructTemporary passes the result as compilerGenerated.
    const clang::CXXConstructorDecl* constructor = expression->getConstructor();
    return constructor != nullptr && constructor->isCopyOrMoveConstructor() &&
           expression->getParenOrBraceRange().isInvalid() &&
           !llvm::isa<clang::CXXTemporaryObjectExpr>(expression);
}

}  // namespace

// Builds the Call node and its two successors for one call. The CallReturn node gets a pending
// hole for the code that follows, unless the callee never returns. The CallUnwind node jumps to
// the current unwind target, unless the callee cannot throw. The result is the temporary holding
// the call's value, or nullptr when no value is needed or the result type is void.
IR::Expression* FunctionLowerer::EmitCall(const CallSpec& spec) {
    IR::ExpressionManager& x = Exprs();
    IR::CfgNode* call = builder_.AddCall(spec.target);
    call->EditDetails().callKind = spec.callKind;
    call->EditDetails().arguments = spec.arguments;
    // A direct target's symbol wins over the callee expression. Indirect calls have no target and
    // use spec.callee; with neither, the node has no function expression.
    IR::Expression* function = spec.target != nullptr ? Sym(spec.target) : spec.callee;
    call->EditDetails().functionExpression = function;
    // The node's expression list is rebuilt: the function first, then each argument in order.
    // Arguments whose expression is null are left out of the list but stay in the details.
    call->expressions_.clear();
    if (function != nullptr) {
        call->expressions_.push_back(function);
    }
    for (const IR::CallArgument& argument : spec.arguments) {
        if (argument.expression != nullptr) {
            call->expressions_.push_back(argument.expression);
        }
    }
    IR::CfgNode* returned = call->GetReturnNode();
    IR::Expression* value = nullptr;
    // The temporary is made only when a value is needed and the result type is known and not void;
    // otherwise value stays nullptr.
    if (spec.valueNeeded && spec.resultType != nullptr && !spec.resultType->IsVoid()) {
        // "t = f": the temporary takes the value the called function (for an
        // indirect call, the callee expression) returned. The callee stands for
        // its value rather than a ReturnValue leaf, which the debug printer (and
        // so the dot dump) cannot print.
        IR::Symbol* temporary = NewTemporary(spec.resultType);
        IR::Expression* source = function != nullptr ? Fresh(function) : VoidValue();
        returned->expressions_.push_back(
            x.MakeBinary(IR::Operator::Assign, Sym(temporary), source, spec.resultType));
        value = Sym(temporary);
        // Only when the Clang result type is known: a reference-returning call then goes through
        // UseReference like other uses of a reference.
        if (!spec.resultClangType.isNull()) {
            value = UseReference(value, spec.resultClangType);
        }
    }
    // For a call that never returns, no pending hole is left on the return node, so no following
    // code is linked to it; e.g. a call to a [[noreturn]] function.
    if (!spec.neverReturns) {
        builder_.AddPending(Hole{returned, 0});
    }
    // The unwind node is linked only when the callee may throw; otherwise it stays without a
    // successor.
    if (!spec.cannotThrow) {
        builder_.Jump(UnwindTarget(), Hole{call->GetUnwindNode(), 0});
    }
    return value;
}

// Lowers arguments from index first on, in order. Argument i maps to prototype parameter i - first
// + parameterOffset. For an operator call a += b lowered with first = 1, argument 1 (b) is
// parameter 0, since argument 0 is the object. Arguments bound to reference parameters go through
// BindReference. Arguments past the prototype's parameters (variadic) or with no prototype stay
// plain values.
void FunctionLowerer::Arguments(const clang::CallExpr* e, unsigned first,
                                const clang::FunctionProtoType* prototype, unsigned parameterOffset,
                                std::vector<IR::CallArgument>& arguments) {
    for (unsigned i = first; i < e->getNumArgs(); ++i) {
        const clang::Expr* argument = e->getArg(i);
        IR::Expression* value = Value(argument);
        unsigned parameter = i - first + parameterOffset;
        if (prototype != nullptr && parameter < prototype->getNumParams()) {
            clang::QualType type = prototype->getParamType(parameter);
            if (type->isReferenceType()) {
                value = BindReference(value, type);
            }
        }
        arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, value});
    }
}

// The this argument must be an address: an object reached through a pointer is passed as its
// value, any other object by its address.
IR::Expression* FunctionLowerer::ObjectArgument(const clang::Expr* object, bool isPointer) {
    IR::Expression* value = Value(object);
    if (isPointer) {
        return value;
    }
    return AddressOf(value, object->getType());
}

// handled is set up front and cleared at the end, so every case that returns leaves it true. A
// known builtin with an unexpected argument count breaks out of its case, ending with handled
// false, so the caller lowers it as an ordinary call.
IR::Expression* FunctionLowerer::BuiltinCall(const clang::CallExpr* e, unsigned builtin,
                                             bool valueNeeded, bool& handled) {
    (void)valueNeeded;
    handled = true;
    IR::ExpressionManager& x = Exprs();
    switch (builtin) {
        case clang::Builtin::BI__builtin_expect:
        case clang::Builtin::BI__builtin_expect_with_probability:
        case clang::Builtin::BI__builtin_launder:
        case clang::Builtin::BI__builtin_assume_aligned:
            // The builtin's value is its first argument. Later arguments (hint, probability,
            // alignment) are lowered only when they produce nodes, so their side effects stay.
            if (e->getNumArgs() >= 1) {
                IR::Expression* value = Value(e->getArg(0));
                for (unsigned i = 1; i < e->getNumArgs(); ++i) {
                    if (ProducesNodes(e->getArg(i))) {
                        Discard(e->getArg(i));
                    }
                }
                return value;
            }
            break;
        case clang::Builtin::BI__builtin_addressof:
            if (e->getNumArgs() == 1) {
                return x.MakeAddress(Value(e->getArg(0)), Lower(e->getType()));
            }
            break;
        // Both fold to the constant 0 of the call's type.
        case clang::Builtin::BI__builtin_is_constant_evaluated:
        case clang::Builtin::BI__builtin_constant_p:
            return x.MakeIntegerConstant(0, Lower(e->getType()));
        default:
            break;
    }
    handled = false;
    return nullptr;
}

// Chooses how a call expression is lowered. Template-dependent calls, handled builtins,
// pseudo-destructors and trivial assignments return early. Operator calls, member calls,
// member-pointer calls, calls through pointers and plain calls each fill the CallSpec differently
// before the common EmitCall.
IR::Expression* FunctionLowerer::Call(const clang::CallExpr* e, bool valueNeeded) {
    IR::ExpressionManager& x = Exprs();
    LocationScope where(builder_, Where(e->getBeginLoc()));
    // In a template pattern Dependent may lower the call itself; a null result falls through to
    // the general path.
    if (pattern_) {
        if (IR::Expression* dependent = Dependent(e, valueNeeded)) {
            return dependent;
        }
    }
    const clang::FunctionDecl* callee = e->getDirectCallee();
    if (callee != nullptr) {
        // A builtin ID of 0 means the callee is not a builtin.
        if (unsigned builtin = callee->getBuiltinID(); builtin != 0) {
            bool handled = false;
            IR::Expression* value = BuiltinCall(e, builtin, valueNeeded, handled);
            if (handled) {
                return value;
            }
        }
    }
    if (llvm::isa<clang::CXXPseudoDestructorExpr>(e->getCallee()->IgnoreParens())) {
        // p->~int(): destroys nothing.
        return nullptr;
    }
    CallSpec spec;
    spec.valueNeeded = valueNeeded;
    std::vector<const clang::FieldDecl*> helperSets;
    const clang::FunctionProtoType* prototype = nullptr;
    if (callee != nullptr) {
        prototype = callee->getType()->getAs<clang::FunctionProtoType>();
    }

    const auto* method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
    bool instanceMethod = method != nullptr && method->isInstance();
    // An operator call on an instance method carries the object as argument 0.
    if (const auto* operatorCall = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e);
        operatorCall != nullptr && instanceMethod && e->getNumArgs() >= 1) {
        // A trivial copy or move assignment is an assignment.
        if (method->isTrivial() &&
            (method->isCopyAssignmentOperator() || method->isMoveAssignmentOperator()) &&
            e->getNumArgs() == 2) {
            // No Call node is made: the assignment expression, typed as the left operand, is the
            // result.
            IR::Expression* left = Value(e->getArg(0));
            IR::Expression* right = Value(e->getArg(1));
            return x.MakeBinary(Operator::Assign, left, right, Lower(e->getArg(0)->getType()));
        }
        // Kind 1 is used for every call in this file that passes a this argument, kind 5 for every
        // call through a pointer or member pointer.
        spec.callKind = 1;
        spec.arguments.push_back(
            IR::CallArgument{IR::kArgumentThis, ObjectArgument(e->getArg(0), false)});
        // Lowering starts at index 1, as argument 0 is already the this argument.
        Arguments(e, 1, prototype, 0, spec.arguments);
    } else if (const auto* memberCall = llvm::dyn_cast<clang::CXXMemberCallExpr>(e)) {
        const clang::Expr* calleeExpr = memberCall->getCallee()->IgnoreParens();
        // Without a direct callee, the method comes from the member call expression, and
        // instanceMethod is recomputed for it.
        if (method == nullptr) {
            method = memberCall->getMethodDecl();
            instanceMethod = method != nullptr && method->isInstance();
        }
        if (const auto* pointerToMember = llvm::dyn_cast<clang::BinaryOperator>(calleeExpr);
            pointerToMember != nullptr && pointerToMember->isPtrMemOp()) {
            // (object.*member)(...): an indirect call with an object.
            bool arrow = pointerToMember->getOpcode() == clang::BO_PtrMemI;
            IR::Expression* object = Value(pointerToMember->getLHS());
            IR::Expression* member = Value(pointerToMember->getRHS());
            spec.callee = x.MakeBinary(arrow ? Operator::ArrowStar : Operator::DotStar, object,
                                       member, Lower(pointerToMember->getType()));
            spec.callKind = 5;
            // The object value is already part of spec.callee, so the this argument is built from
            // Fresh(object).
            IR::Expression* address =
                arrow ? Fresh(object)
                      : AddressOf(Fresh(object), pointerToMember->getLHS()->getType());
            spec.arguments.push_back(IR::CallArgument{IR::kArgumentThis, address});
            // The parameter types come from the member pointer's function type, not from any
            // declaration.
            prototype = pointerToMember->getRHS()
                            ->getType()
                            ->getAs<clang::MemberPointerType>()
                            ->getPointeeType()
                            ->getAs<clang::FunctionProtoType>();
            Arguments(e, 0, prototype, 0, spec.arguments);
        } else if (instanceMethod) {
            const clang::Expr* object = memberCall->getImplicitObjectArgument();
            bool isPointer = false;
            // A MemberExpr callee says through isArrow whether the object is reached by pointer;
            // other callee forms are judged by the object's type.
            if (const auto* memberExpr = llvm::dyn_cast<clang::MemberExpr>(calleeExpr)) {
                isPointer = memberExpr->isArrow();
            } else {
                isPointer = object->getType()->isPointerType();
            }
            spec.callKind = 1;
            spec.arguments.push_back(
                IR::CallArgument{IR::kArgumentThis, ObjectArgument(object, isPointer)});
            prototype = method->getType()->getAs<clang::FunctionProtoType>();
            // The method becomes the callee, so the block after the branches takes the target and
            // call behaviour from it.
            callee = method;
            Arguments(e, 0, prototype, 0, spec.arguments);
            // Non-empty only while lowering a constructor; the fields found are credited after the
            // call.
            helperSets = FieldsSetByHelper(*memberCall);
        } else {
            // A static method named through an object: ordinary arguments, no this argument.
            Arguments(e, 0, prototype, 0, spec.arguments);
        }
    } else if (callee == nullptr) {
        // A call through a pointer or reference to a function.
        spec.callee = Value(e->getCallee());
        spec.callKind = 5;
        prototype = nullptr;
        clang::QualType calleeType = e->getCallee()->getType();
        if (const auto* pointer = calleeType->getAs<clang::PointerType>()) {
            prototype = pointer->getPointeeType()->getAs<clang::FunctionProtoType>();
        } else {
            prototype = calleeType->getAs<clang::FunctionProtoType>();
        }
        Arguments(e, 0, prototype, 0, spec.arguments);
        // With no declaration, NeverReturns and CannotThrow judge only the function type reached
        // through the pointer or reference.
        spec.neverReturns = tu_.calls.NeverReturns(calleeType);
        spec.cannotThrow = tu_.calls.CannotThrow(calleeType);
    } else {
        Arguments(e, 0, prototype, 0, spec.arguments);
    }

    // Any callee known at this point overrides the behaviour flags set above.
    if (callee != nullptr) {
        spec.target = tu_.symbols.Function(callee);
        spec.neverReturns = tu_.calls.NeverReturns(callee);
        spec.cannotThrow = tu_.calls.CannotThrow(callee);
    }
    // In a template's definition the callee's type may not say it yet: the
    // declared return type then.
    clang::QualType result = !pattern_           ? e->getCallReturnType(tu_.ast)
                             : callee != nullptr ? callee->getReturnType()
                                                 : e->getType();
    // A null or void result leaves resultType unset, so EmitCall creates no temporary.
    if (!result.isNull() && result.getTypePtrOrNull() != nullptr && !result->isVoidType()) {
        spec.resultType = Lower(result);
        spec.resultClangType = result;
    }
    IR::Expression* value = EmitCall(spec);
    // Called after EmitCall, so the crediting assignment follows the call in the graph.
    CreditHelperWrites(helperSets);
    return value;
}

// Fields are reported only while lowering a constructor that has a this symbol and when a helper
// table exists; otherwise the list is empty.
std::vector<const clang::FieldDecl*> FunctionLowerer::FieldsSetByHelper(
    const clang::CXXMemberCallExpr& call) {
    const auto* constructor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(function_);
    if (tu_.helpers == nullptr || constructor == nullptr || thisSymbol_ == nullptr) {
        return {};
    }
    return tu_.helpers->FieldsSetBy(*constructor, call);
}

// Iterating the fields in reverse nests the chain to the right. For fields [a, b], b is done first
// (this->b = inexpressible), then a wraps it: this->a = (this->b = inexpressible). The single
// expression is then added inside a generated region.
void FunctionLowerer::CreditHelperWrites(const std::vector<const clang::FieldDecl*>& fields) {
    if (fields.empty()) {
        return;
    }
    // this->a = this->b = ... = <value not expressed>: the members count as
    // written once the helper has returned.
    IR::ExpressionManager& x = Exprs();
    GeneratedRegion region(builder_);
    IR::Expression* chain = nullptr;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        IR::Type* type = Lower((*it)->getType());
        IR::Expression* member =
            x.MakeMemberAccess(Operator::Arrow, Sym(thisSymbol_), tu_.types.Field(*it), type);
        IR::Expression* value = chain != nullptr ? chain : x.MakeInexpressible(type);
        chain = x.MakeBinary(Operator::Assign, member, value, type);
    }
    builder_.AddExpression(chain);
}

void FunctionLowerer::Construct(const clang::CXXConstructExpr* e, IR::Expression* objectAddress,
                                bool compilerGenerated, const Destination* declareBefore) {
    LocationScope where(builder_, Where(e->getBeginLoc()));
    GeneratedRegion region(builder_, compilerGenerated);
    const clang::CXXConstructorDecl* constructor = e->getConstructor();
    CallSpec spec;
    spec.callKind = 1;
    spec.arguments.push_back(IR::CallArgument{IR::kArgumentThis, objectAddress});
    const clang::FunctionProtoType* prototype =
        constructor != nullptr ? constructor->getType()->getAs<clang::FunctionProtoType>()
                               : nullptr;
    // Arguments are lowered against the constructor's own parameters, starting at parameter 0,
    // since this is not among them.
    for (unsigned i = 0; i < e->getNumArgs(); ++i) {
        const clang::Expr* argument = e->getArg(i);
        IR::Expression* value = Value(argument);
        if (prototype != nullptr && i < prototype->getNumParams() &&
            prototype->getParamType(i)->isReferenceType()) {
            value = BindReference(value, prototype->getParamType(i));
        }
        spec.arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, value});
    }
    // The destination is declared after the arguments are evaluated but before the constructor
    // call.
    if (declareBefore != nullptr) {
        Declare(*declareBefore);
    }
    // Without a constructor the arguments are still evaluated and the destination declared; only
    // the call is left out, and a fallback is counted.
    if (constructor == nullptr) {
        tu_.CountFallback("CXXConstructExpr without constructor");
        return;
    }
    spec.target = tu_.symbols.Function(constructor);
    spec.neverReturns = tu_.calls.NeverReturns(constructor);
    spec.cannotThrow = tu_.calls.CannotThrow(constructor);
    // A constructor call yields no value: the object is built at objectAddress.
    spec.valueNeeded = false;
    EmitCall(spec);
}

IR::Expression* FunctionLowerer::ConstructTemporary(const clang::CXXConstructExpr* e) {
    const clang::CXXConstructorDecl* constructor = e->getConstructor();
    // An elidable copy or move becomes its source value. So does a trivial copy or move. A trivial
    // default construction becomes a zero value. Any other construction builds a temporary in
    // place from its address.
    if (e->isElidable() && e->getNumArgs() >= 1) {
        return Value(e->getArg(0));
    }
    if (constructor != nullptr && constructor->isTrivial()) {
        if (constructor->isCopyOrMoveConstructor() && e->getNumArgs() >= 1) {
            return Value(e->getArg(0));
        }
        if (constructor->isDefaultConstructor()) {
            return ZeroValue(e->getType());
        }
    }
    IR::Symbol* temporary = NewTemporary(Lower(e->getType()));
    // The call is marked compiler-generated only for an implicit copy or move.
    Construct(e, AddressOf(Sym(temporary), e->getType()), IsImplicitCopy(e), nullptr);
    return Sym(temporary);
}

void FunctionLowerer::EmitDestructorCall(IR::Expression* objectAddress,
                                         const clang::CXXDestructorDecl* destructor,
                                         bool compilerGenerated) {
    GeneratedRegion region(builder_, compilerGenerated);
    CallSpec spec;
    spec.target = tu_.symbols.Function(destructor);
    spec.callKind = 1;
    spec.arguments.push_back(IR::CallArgument{IR::kArgumentThis, objectAddress});
    spec.valueNeeded = false;
    spec.neverReturns = tu_.calls.NeverReturns(destructor);
    spec.cannotThrow = tu_.calls.CannotThrow(destructor);
    EmitCall(spec);
}

// The size argument is sizeof(T) in bytes, or 0 when the size is unknown. For new T[n] it becomes
// n * size; e.g. new int[n] with a 4-byte int passes n * 4. The allocator's result is cast to T*,
// and the initializer then constructs through that pointer. Fresh(result) is used for each later
// use of the pointer.
IR::Expression* FunctionLowerer::New(const clang::CXXNewExpr* e) {
    IR::ExpressionManager& x = Exprs();
    IR::TypeManager& types = tu_.ir.Types();
    LocationScope where(builder_, Where(e->getBeginLoc()));
    clang::QualType allocated = e->getAllocatedType();
    IR::Type* sizeType = tu_.types.SizeType();
    IR::Expression* size = x.MakeIntegerConstant(
        static_cast<std::int64_t>(SizeInBytesOrZero(tu_.ast, allocated)), sizeType);
    if (e->isArray()) {
        // The optional may be set yet hold a null expression; both are checked before multiplying.
        if (llvm::Optional<const clang::Expr*> count = e->getArraySize(); count && *count) {
            size = x.MakeBinary(Operator::Multiply, Value(*count), size, sizeType);
        }
    }
    const clang::FunctionDecl* allocator = e->getOperatorNew();
    IR::Type* pointer = types.MakePointer(IR::TypeKind::Pointer, Lower(allocated));
    IR::Expression* result = nullptr;
    if (allocator != nullptr) {
        CallSpec spec;
        spec.target = tu_.symbols.Function(allocator);
        spec.arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, size});
        const auto* prototype = allocator->getType()->getAs<clang::FunctionProtoType>();
        // Placement arguments start at parameter 1, as parameter 0 takes the size.
        unsigned parameter = 1;
        for (const clang::Expr* argument : e->placement_arguments()) {
            IR::Expression* value = Value(argument);
            if (prototype != nullptr && parameter < prototype->getNumParams() &&
                prototype->getParamType(parameter)->isReferenceType()) {
                value = BindReference(value, prototype->getParamType(parameter));
            }
            ++parameter;
            spec.arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, value});
        }
        spec.resultType = Lower(allocator->getReturnType());
        spec.neverReturns = tu_.calls.NeverReturns(allocator);
        spec.cannotThrow = tu_.calls.CannotThrow(allocator);
        IR::Expression* memory = EmitCall(spec);
        result = x.MakeUnary(Operator::ImplicitCast, memory, pointer, IR::CastKind::Pointer);
    } else {
        // Without an operator new no call is made; the fallback expression stands for the pointer,
        // and the initializer still runs.
        result = Fallback(e, "CXXNewExpr without allocator");
    }
    if (const clang::Expr* init = e->getInitializer()) {
        Destination destination;
        destination.object = x.MakeUnary(Operator::Dereference, Fresh(result), Lower(allocated));
        destination.type = allocated;
        // For new T[n] one constructor call on the pointer stands for all elements; any other
        // initializer is lowered into *result.
        if (const auto* construct = llvm::dyn_cast<clang::CXXConstructExpr>(init);
            construct != nullptr && e->isArray()) {
            // new T[n]: one constructor call stands for the elements'.
            Construct(construct, Fresh(result), false, nullptr);
        } else {
            InitInto(destination, init);
        }
    }
    return Fresh(result);
}

// The destructor runs first, only for a class type with a definition and a non-trivial destructor.
// Then the deallocator receives the pointer cast to void*. Each further deallocator parameter gets
// a constant: the destroyed type's size in bytes (0 if unknown) for integer parameters, 0 for the
// rest.
void FunctionLowerer::Delete(const clang::CXXDeleteExpr* e) {
    IR::ExpressionManager& x = Exprs();
    LocationScope where(builder_, Where(e->getBeginLoc()));
    IR::Expression* pointer = Value(e->getArgument());
    clang::QualType destroyed = e->getDestroyedType();
    if (!destroyed.isNull()) {
        if (const clang::CXXRecordDecl* record = destroyed->getAsCXXRecordDecl();
            record != nullptr && record->hasDefinition() && !record->hasTrivialDestructor()) {
            if (const clang::CXXDestructorDecl* destructor = record->getDestructor()) {
                EmitDestructorCall(Fresh(pointer), destructor, false);
            }
        }
    }
    const clang::FunctionDecl* deallocator = e->getOperatorDelete();
    // With no deallocator, the destructor call, if any, is all that is emitted.
    if (deallocator == nullptr) {
        return;
    }
    CallSpec spec;
    spec.target = tu_.symbols.Function(deallocator);
    spec.valueNeeded = false;
    IR::Type* voidPointer =
        tu_.ir.Types().MakePointer(IR::TypeKind::Pointer, tu_.ir.Types().GetVoid());
    spec.arguments.push_back(IR::CallArgument{
        IR::kArgumentOrdinary,
        x.MakeUnary(Operator::ImplicitCast, Fresh(pointer), voidPointer, IR::CastKind::Pointer)});
    for (unsigned i = 1; i < deallocator->getNumParams(); ++i) {
        clang::QualType parameter = deallocator->getParamDecl(i)->getType();
        std::int64_t value = 0;
        if (parameter->isIntegerType()) {
            value = static_cast<std::int64_t>(SizeInBytesOrZero(tu_.ast, destroyed));
        }
        spec.arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary,
                                                  x.MakeIntegerConstant(value, Lower(parameter))});
    }
    spec.neverReturns = tu_.calls.NeverReturns(deallocator);
    spec.cannotThrow = tu_.calls.CannotThrow(deallocator);
    EmitCall(spec);
}

void FunctionLowerer::Throw(const clang::CXXThrowExpr* e) {
    LocationScope where(builder_, Where(e->getThrowLoc()));
    const clang::Expr* operand = e->getSubExpr();
    IR::CfgNode* node = nullptr;
    // A bare throw; rethrows: the Throw node has neither a value nor a type.
    if (operand == nullptr) {
        node = builder_.AddThrow(nullptr, nullptr);
    } else {
        clang::QualType type = operand->getType();
        IR::Expression* value = nullptr;
        // A class-typed operand is initialized into its own temporary, which then becomes the
        // thrown value.
        if (type->isRecordType()) {
            // The exception object.
            IR::Symbol* object = NewTemporary(Lower(type));
            Destination destination;
            destination.object = Sym(object);
            destination.type = type;
            InitInto(destination, operand);
            value = Sym(object);
        } else {
            value = Value(operand);
        }
        node = builder_.AddThrow(value, Lower(type));
    }
    // A throw only jumps to the unwind target; no pending hole is left, so nothing follows it in
    // the graph.
    builder_.Jump(UnwindTarget(), Hole{node, 0});
}

// The function symbol is looked up by name, kind and a function type. That type is built from the
// argument types, with the unknown type for arguments that have none, and the lowered result type.
// Every synthetic call is marked as unable to throw.
IR::Expression* FunctionLowerer::SyntheticCall(const char* name,
                                               const std::vector<IR::Expression*>& arguments,
                                               clang::QualType resultType, bool valueNeeded) {
    IR::TypeManager& types = tu_.ir.Types();
    std::vector<IR::Type*> parameters;
    CallSpec spec;
    for (IR::Expression* argument : arguments) {
        parameters.push_back(argument->GetType() != nullptr ? argument->GetType()
                                                            : types.GetUnknown());
        spec.arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, argument});
    }
    IR::Type* result = Lower(resultType);
    IR::Type* functionType = types.MakeFunction(IR::TypeKind::Function, result, parameters);
    spec.target = Exprs().FindSymbol(name, IR::SymbolKind::Function, functionType);
    spec.resultType = result;
    spec.resultClangType = resultType;
    spec.cannotThrow = true;
    spec.valueNeeded = valueNeeded;
    return EmitCall(spec);
}

IR::Expression* FunctionLowerer::Atomic(const clang::AtomicExpr* e, bool valueNeeded) {
    LocationScope where(builder_, Where(e->getBeginLoc()));
    std::vector<IR::Expression*> arguments;
    // children() is not const, hence the cast. Each Expr child becomes an argument in child order;
    // any other child is skipped.
    for (const clang::Stmt* operand : const_cast<clang::AtomicExpr*>(e)->children()) {
        if (const auto* value = llvm::dyn_cast_or_null<clang::Expr>(operand)) {
            arguments.push_back(Value(value));
        }
    }
    IR::Expression* result =
        SyntheticCall(AtomicName(e->getOp()), arguments, e->getType(), valueNeeded);
    // When no value is produced, a void value is returned, so callers always get an expression.
    return result != nullptr ? result : VoidValue();
}

}  // namespace Qor::FrontEnd
