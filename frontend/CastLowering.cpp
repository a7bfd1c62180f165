// Conversions: implicit conversions that change a value's type become
// ImplicitCast (lvalue-to-rvalue and no-op conversions vanish), array decay
// becomes Address, explicit casts become their operators, reference binding
// becomes an ImplicitCast typed as the reference.

#include "cfg/expr/ExpressionManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/LoweringContext.h"
#include "frontend/TypeLowering.h"
#include "frontend/TypeSize.h"

namespace Qor::FrontEnd {

using IR::CastKind;
using IR::Operator;

namespace {

bool IsPointerLike(clang::QualType type) {
    return type->isPointerType() || type->isReferenceType() || type->isMemberPointerType() ||
           type->isNullPtrType() || type->isBlockPointerType() || type->isObjCObjectPointerType();
}

bool IsNumeric(clang::QualType type) {
    return type->isArithmeticType() || type->isEnumeralType();
}

// A string literal (or __func__) decays without an Address: it is no array
// the user declared. Nor is a conditional whose two arms are such literals (of
// one length, so that the conditional is itself an array), or a comma whose
// value is one.
const clang::Expr* SkipLiteralWrappers(const clang::Expr* expression) {
    const clang::Expr* inner = expression->IgnoreParens();
    while (true) {
        if (const auto* constant = llvm::dyn_cast<clang::ConstantExpr>(inner)) {
            inner = constant->getSubExpr()->IgnoreParens();
        } else if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(inner);
                   unary != nullptr && unary->getOpcode() == clang::UO_Extension) {
            inner = unary->getSubExpr()->IgnoreParens();
        } else if (const auto* opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(inner);
                   opaque != nullptr && opaque->getSourceExpr() != nullptr) {
            inner = opaque->getSourceExpr()->IgnoreParens();
        } else if (const auto* comma = llvm::dyn_cast<clang::BinaryOperator>(inner);
                   comma != nullptr && comma->getOpcode() == clang::BO_Comma) {
            inner = comma->getRHS()->IgnoreParens();
        } else {
            return inner;
        }
    }
}

// Conditionals nested in a true arm deeper than this are taken for arrays.
constexpr unsigned kMaxLiteralArmDepth = 32;

bool IsStringLiteral(const clang::Expr* expression, unsigned depth = 0) {
    const clang::Expr* inner = SkipLiteralWrappers(expression);
    // A chain of conditionals goes on in the false arms.
    while (const auto* conditional = llvm::dyn_cast<clang::ConditionalOperator>(inner)) {
        if (depth >= kMaxLiteralArmDepth ||
            !IsStringLiteral(conditional->getTrueExpr(), depth + 1)) {
            return false;
        }
        inner = SkipLiteralWrappers(conditional->getFalseExpr());
    }
    return llvm::isa<clang::StringLiteral>(inner) || llvm::isa<clang::PredefinedExpr>(inner) ||
           llvm::isa<clang::SourceLocExpr>(inner);
}

}  // namespace

IR::CastKind FunctionLowerer::CastKindFor(clang::QualType from, clang::QualType to) const {
    if (from.isNull() || to.isNull()) {
        return CastKind::Raw;
    }
    from = from.getCanonicalType();
    to = to.getCanonicalType();
    if (IsPointerLike(to) &&
        (IsPointerLike(from) || from->isArrayType() || from->isFunctionType())) {
        return CastKind::Pointer;
    }
    if (from->isRealFloatingType() || to->isRealFloatingType()) {
        return IsNumeric(from) && IsNumeric(to) ? CastKind::FloatingPoint : CastKind::Raw;
    }
    if (from->isIntegralOrEnumerationType() && to->isIntegralOrEnumerationType() &&
        HasKnownSize(from) && HasKnownSize(to)) {
        auto fromSize = tu_.ast.getTypeSize(from);
        auto toSize = tu_.ast.getTypeSize(to);
        if (to->isBooleanType() && !from->isBooleanType()) {
            return CastKind::Narrow;
        }
        return toSize > fromSize   ? CastKind::Widen
               : toSize < fromSize ? CastKind::Narrow
                                   : CastKind::Raw;
    }
    return CastKind::Raw;
}

IR::Expression* FunctionLowerer::BindReference(IR::Expression* object,
                                               clang::QualType referenceType) {
    return Exprs().MakeUnary(Operator::ImplicitCast, object, Lower(referenceType),
                             CastKind::Pointer);
}

IR::Expression* FunctionLowerer::ImplicitCast(const clang::ImplicitCastExpr* e) {
    const clang::Expr* operand = e->getSubExpr();
    switch (e->getCastKind()) {
        case clang::CK_LValueToRValue:
        case clang::CK_NoOp:
        case clang::CK_AtomicToNonAtomic:
        case clang::CK_NonAtomicToAtomic:
        case clang::CK_BuiltinFnToFnPtr:
        case clang::CK_UserDefinedConversion:
        case clang::CK_ConstructorConversion:
        case clang::CK_LValueToRValueBitCast:
        case clang::CK_Dependent:
            return Value(operand);
        case clang::CK_ArrayToPointerDecay: {
            IR::Expression* array = Value(operand);
            if (IsStringLiteral(operand)) {
                return array;
            }
            return Exprs().MakeAddress(array, Lower(e->getType()));
        }
        case clang::CK_DerivedToBase:
        case clang::CK_UncheckedDerivedToBase:
        case clang::CK_BaseToDerived:
        case clang::CK_Dynamic:
        case clang::CK_NullToPointer:
        case clang::CK_NullToMemberPointer:
            // Class conversions (also of objects rather than pointers) and null
            // pointer conversions (also from a literal 0).
            return Exprs().MakeUnary(Operator::ImplicitCast, Value(operand), Lower(e->getType()),
                                     CastKind::Pointer);
        default:
            break;
    }
    IR::Expression* value = Value(operand);
    return Exprs().MakeUnary(Operator::ImplicitCast, value, Lower(e->getType()),
                             CastKindFor(operand->getType(), e->getType()));
}

IR::Expression* FunctionLowerer::TooDeep(const clang::Expr* expression) {
    // An array keeps its type through its decay, as in ImplicitCast: an index
    // over it stays an index into an array.
    const auto* cast = llvm::dyn_cast<clang::ImplicitCastExpr>(expression);
    if (cast == nullptr || cast->getCastKind() != clang::CK_ArrayToPointerDecay) {
        return Fallback(expression, "nesting too deep");
    }
    IR::Expression* array = Fallback(cast->getSubExpr(), "nesting too deep");
    if (IsStringLiteral(cast->getSubExpr())) {
        return array;
    }
    return Exprs().MakeAddress(array, Lower(cast->getType()));
}

IR::Expression* FunctionLowerer::ExplicitCast(const clang::ExplicitCastExpr* e) {
    IR::ExpressionManager& x = Exprs();
    const clang::Expr* operand = e->getSubExpr();
    clang::QualType target = e->getTypeAsWritten();
    if (target.isNull()) {
        target = e->getType();
    }
    clang::CastKind kind = e->getCastKind();
    bool reinterpret = llvm::isa<clang::CXXReinterpretCastExpr>(e);
    bool bitCast = llvm::isa<clang::BuiltinBitCastExpr>(e);
    bool dynamic = llvm::isa<clang::CXXDynamicCastExpr>(e);
    bool constCast = llvm::isa<clang::CXXConstCastExpr>(e);

    // A cast that makes a class object is that object's construction (or the
    // conversion function's call), not a conversion of a value.
    if (kind == clang::CK_ConstructorConversion || kind == clang::CK_UserDefinedConversion ||
        (!target->isReferenceType() && target->isRecordType() && !reinterpret && !bitCast)) {
        return Value(operand);
    }
    // Numeric conversions and casts to void or bool convert a value; they are
    // written as casts but change no type in the sense the type profile means.
    if (!reinterpret && !bitCast && !dynamic && !constCast && !target->isReferenceType() &&
        (target->isVoidType() || target->isBooleanType() ||
         (IsNumeric(target) && IsNumeric(operand->getType())))) {
        IR::Expression* value = Value(operand);
        if (tu_.ast.hasSameUnqualifiedType(operand->getType(), target)) {
            // The conversion is already there: Clang gives the operand the
            // target's type through an implicit conversion beneath the cast.
            return value;
        }
        return x.MakeUnary(
            Operator::ImplicitCast, value, Lower(target),
            target->isVoidType() ? CastKind::Raw : CastKindFor(operand->getType(), target));
    }

    IR::Expression* value = Value(operand);
    clang::QualType source = operand->getType();
    if (target->isReferenceType()) {
        // A reference cast binds a reference to the operand first.
        source = tu_.ast.getLValueReferenceType(source);
        value = BindReference(value, source);
    }
    IR::Type* type = Lower(target);
    CastKind castKind = CastKindFor(source, target);
    IR::Expression* cast = nullptr;
    if (dynamic) {
        cast = x.SetType(x.MakeDynamicCast(value, type), type);
    } else {
        Operator op = Operator::TypeCast;
        if (llvm::isa<clang::CXXStaticCastExpr>(e)) {
            op = Operator::StaticCast;
        } else if (reinterpret || bitCast) {
            op = Operator::ReinterpretCast;
        } else if (constCast) {
            op = Operator::ConstCast;
        }
        cast = x.MakeUnary(op, value, type, castKind);
    }
    return UseReference(cast, target);
}

}  // namespace Qor::FrontEnd
