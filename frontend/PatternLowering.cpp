// Template definitions that nothing instantiates are lowered as they stand:
// types that depend on template parameters are opaque named types (a pointer
// to one is still a pointer), and what only an instantiation can resolve is
// lowered here without a meaning of its own, so that it leads to no finding.

#include "cfg/expr/ExpressionManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/LoweringContext.h"

namespace Qor::FrontEnd {

namespace {

// The name of the function a call waiting for its instantiation stands for.
constexpr const char* kDependentCall = "#dependent#";

bool DependsOnArguments(const clang::Expr* expression) {
    return expression->isTypeDependent() || expression->isValueDependent();
}

// Whether indexing `base` needs the instantiation: an array whose size
// depends on a template argument.
bool HasDependentSize(const clang::Expr* base) {
    const clang::Expr* array = base->IgnoreParenImpCasts();
    return array->getType()->isDependentSizedArrayType();
}

}  // namespace

IR::Expression* FunctionLowerer::Dependent(const clang::Expr* e, bool valueNeeded) {
    const clang::Expr* inner = e->IgnoreParens();
    if (const auto* cast = llvm::dyn_cast<clang::ExplicitCastExpr>(inner)) {
        // A reinterpret_cast is reported whatever its types.
        if (!llvm::isa<clang::CXXReinterpretCastExpr>(cast) &&
            (cast->getTypeAsWritten()->isDependentType() ||
             cast->getSubExpr()->isTypeDependent())) {
            return Fallback(e, "cast resolved at instantiation");
        }
        return nullptr;
    }
    if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(inner)) {
        if (subscript->getIdx()->isValueDependent() || HasDependentSize(subscript->getBase())) {
            return Fallback(e, "index resolved at instantiation");
        }
        return nullptr;
    }
    const auto* call = llvm::dyn_cast<clang::CallExpr>(inner);
    if (call == nullptr || (call->getDirectCallee() != nullptr && !call->isTypeDependent())) {
        return nullptr;
    }
    if (call->getDirectCallee() == nullptr && !call->getCallee()->isTypeDependent() &&
        !llvm::isa<clang::UnresolvedLookupExpr>(call->getCallee()->IgnoreParens()) &&
        !llvm::isa<clang::UnresolvedMemberExpr>(call->getCallee()->IgnoreParens()) &&
        !llvm::isa<clang::CXXDependentScopeMemberExpr>(call->getCallee()->IgnoreParens())) {
        return nullptr;  // a call through a pointer to a function
    }
    // Which function is called is known only at instantiation: any object
    // argument may be written (bound as a reference), as a call of a function
    // taking it by reference would.
    std::vector<IR::Expression*> arguments;
    for (const clang::Expr* argument : call->arguments()) {
        IR::Expression* value = Value(argument);
        if (argument->isGLValue()) {
            value = BindReference(value, tu_.ast.getLValueReferenceType(argument->getType()));
        }
        arguments.push_back(value);
    }
    clang::QualType result = call->getType();
    if (result.isNull() || DependsOnArguments(call)) {
        result = tu_.ast.DependentTy;
    }
    return SyntheticCall(kDependentCall, arguments, result, valueNeeded);
}

clang::QualType FunctionLowerer::KnownType(const clang::Expr* e) const {
    clang::QualType type = e->getType();
    if (!pattern_ || !type->isDependentType()) {
        return type;
    }
    if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
        clang::QualType left = binary->getLHS()->getType();
        clang::QualType right = binary->getRHS()->getType();
        switch (binary->getOpcode()) {
            case clang::BO_Add:
                if (right->isPointerType() && !left->isPointerType()) {
                    return right;
                }
                [[fallthrough]];
            case clang::BO_Sub:
            case clang::BO_AddAssign:
            case clang::BO_SubAssign:
                if (left->isPointerType() && !right->isPointerType()) {
                    return left;
                }
                break;
            default:
                break;
        }
        return type;
    }
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
        if (unary->isIncrementDecrementOp() && unary->getSubExpr()->getType()->isPointerType()) {
            return unary->getSubExpr()->getType();
        }
    }
    return type;
}

}  // namespace Qor::FrontEnd
