// Expressions into IR expression trees. Calls and constructions inside an
// expression emit their nodes first (in evaluation order) and leave their
// values in temporaries, which the tree then uses.

#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprConcepts.h"
#include "clang/AST/StmtCXX.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FrontEnd.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/IrContext.h"
#include "frontend/KnownInteger.h"
#include "frontend/Locations.h"
#include "frontend/LoweringContext.h"
#include "frontend/SymbolNaming.h"
#include "frontend/TypeLowering.h"
#include "utility/WideString.h"

namespace Qor::FrontEnd {

using IR::Operator;

namespace {

// Raises the shared depth counter for as long as it lives and lowers it again on every return
// path, so depth_ equals the number of nested lowerings in progress. Copying is deleted so that a
// copy cannot undo the count twice.
class DepthCounter {
public:
    explicit DepthCounter(unsigned& depth) : depth_(depth) { ++depth_; }
    ~DepthCounter() { --depth_; }
    DepthCounter(const DepthCounter&) = delete;
    DepthCounter& operator=(const DepthCounter&) = delete;

private:
    unsigned& depth_;
};

// Values wider than 64 bits keep their low 64 bits. An unsigned value at or above 2^63 comes out
// negative (unsigned 0xFFFFFFFFFFFFFFFF gives -1), while a signed value is sign-extended from its
// own width.
std::int64_t IntegerOf(const llvm::APSInt& value) {
    if (value.getBitWidth() > 64) {
        return value.isUnsigned() ? static_cast<std::int64_t>(value.trunc(64).getZExtValue())
                                  : value.trunc(64).getSExtValue();
    }
    return value.isUnsigned() ? static_cast<std::int64_t>(value.getZExtValue())
                              : value.getSExtValue();
}

// APInt carries no signedness, so the caller supplies it from the expression's type.
std::int64_t IntegerOf(const llvm::APInt& value, bool isUnsigned) {
    return IntegerOf(llvm::APSInt(value, isUnsigned));
}

// Maps each binary opcode one to one onto its IR operator. Compound assignments keep operators of
// their own rather than being split into an operation and an assignment.
Operator BinaryOperatorFor(clang::BinaryOperatorKind kind) {
    switch (kind) {
        case clang::BO_PtrMemD:
            return Operator::DotStar;
        case clang::BO_PtrMemI:
            return Operator::ArrowStar;
        case clang::BO_Mul:
            return Operator::Multiply;
        case clang::BO_Div:
            return Operator::Divide;
        case clang::BO_Rem:
            return Operator::Remainder;
        case clang::BO_Add:
            return Operator::Plus;
        case clang::BO_Sub:
            return Operator::Minus;
        case clang::BO_Shl:
            return Operator::LeftShift;
        case clang::BO_Shr:
            return Operator::RightShift;
        case clang::BO_LT:
            return Operator::LessThan;
        case clang::BO_GT:
            return Operator::GreaterThan;
        case clang::BO_LE:
            return Operator::LessThanOrEquals;
        case clang::BO_GE:
            return Operator::GreaterThanOrEquals;
        case clang::BO_EQ:
            return Operator::Equals;
        case clang::BO_NE:
            return Operator::NotEquals;
        case clang::BO_And:
            return Operator::BitAnd;
        case clang::BO_Xor:
            return Operator::ExclusiveOr;
        case clang::BO_Or:
            return Operator::BitOr;
        case clang::BO_LAnd:
            return Operator::And;
        case clang::BO_LOr:
            return Operator::Or;
        case clang::BO_Assign:
            return Operator::Assign;
        case clang::BO_MulAssign:
            return Operator::AssignMultiply;
        case clang::BO_DivAssign:
            return Operator::AssignDivide;
        case clang::BO_RemAssign:
            return Operator::AssignRemainder;
        case clang::BO_AddAssign:
            return Operator::AssignPlus;
        case clang::BO_SubAssign:
            return Operator::AssignMinus;
        case clang::BO_ShlAssign:
            return Operator::AssignLeftShift;
        case clang::BO_ShrAssign:
            return Operator::AssignRightShift;
        case clang::BO_AndAssign:
            return Operator::AssignAnd;
        case clang::BO_XorAssign:
            return Operator::AssignExclusiveOr;
        case clang::BO_OrAssign:
            return Operator::AssignOr;
        default:
            return Operator::Binary;  // BO_Cmp (<=>); comma is handled apart
    }
}

// Wide literal units to UTF-16 (wchar_t and char32_t literals hold code points).
Utility::WideString WideText(const clang::StringLiteral* literal) {
    Utility::WideString text;
    text.reserve(literal->getLength());
    // Two-byte literals are already UTF-16 and are copied unit by unit. A code point above 0xFFFF
    // becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose top ten bits 0x3D give
    // 0xD83D and whose low ten bits 0x200 give 0xDE00. Units past 0x10FFFF become U+FFFD, and the
    // reserve is only a lower bound once pairs are added.
    for (unsigned i = 0; i < literal->getLength(); ++i) {
        std::uint32_t unit = literal->getCodeUnit(i);
        if (literal->getCharByteWidth() == 2 || unit < 0x10000) {
            text.push_back(static_cast<char16_t>(unit));
        } else if (unit <= 0x10FFFF) {
            unit -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (unit >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (unit & 0x3FF)));
        } else {
            text.push_back(u'\uFFFD');
        }
    }
    return text;
}

}  // namespace

IR::Expression* FunctionLowerer::Value(const clang::Expr* expression) {
    if (expression == nullptr) {
        return VoidValue();
    }
    // Beyond options.maxExpressionDepth the expression is handed to TooDeep and its subexpressions
    // are not lowered, which bounds the recursion on very deeply nested expressions.
    DepthCounter depth(depth_);
    if (depth_ > tu_.options.maxExpressionDepth) {
        return TooDeep(expression);
    }
    // While a template pattern is lowered, Dependent sees the expression first; any non-null
    // result it gives is used as it is, and Dispatch is skipped.
    if (pattern_) {
        if (IR::Expression* dependent = Dependent(expression, true)) {
            return dependent;
        }
    }
    IR::Expression* result = Dispatch(expression);
    // A null from a handler becomes the void value, so Value never returns null.
    if (result == nullptr) {
        return VoidValue();
    }
    // Inner expressions come first, so a wrapper that yields its operand's
    // value (parentheses, no-op conversions) leaves the operand's place (and
    // its own is not worked out).
    tu_.locations.RecordPlace(result, expression);
    return result;
}

// A reference-typed expression stands for the reference itself, and reading through it is a
// Dereference to the referred type. For a member `int& r`, `this->r` becomes `*(this->r)` of type
// int; any other type is returned unchanged.
IR::Expression* FunctionLowerer::UseReference(IR::Expression* reference,
                                              clang::QualType referenceType) {
    if (!referenceType->isReferenceType()) {
        return reference;
    }
    return Exprs().MakeUnary(Operator::Dereference, reference,
                             Lower(referenceType.getNonReferenceType()));
}

// Chooses a lowering by statement class. Classes without a case, and a co_await or co_yield
// missing one of its parts, end in Fallback with the class name.
IR::Expression* FunctionLowerer::Dispatch(const clang::Expr* e) {
    using clang::Stmt;
    IR::ExpressionManager& x = Exprs();
    switch (e->getStmtClass()) {
        // Wrappers that add nothing to the value.
        case Stmt::ParenExprClass:
            return Value(llvm::cast<clang::ParenExpr>(e)->getSubExpr());
        case Stmt::ConstantExprClass:
            return Value(llvm::cast<clang::ConstantExpr>(e)->getSubExpr());
        case Stmt::ExprWithCleanupsClass:
            // The temporaries it destroys are registered with the enclosing full
            // expression as they are made.
            return Value(llvm::cast<clang::ExprWithCleanups>(e)->getSubExpr());
        case Stmt::CXXDefaultArgExprClass:
            return Value(llvm::cast<clang::CXXDefaultArgExpr>(e)->getExpr());
        case Stmt::CXXDefaultInitExprClass:
            return Value(llvm::cast<clang::CXXDefaultInitExpr>(e)->getExpr());
        case Stmt::SubstNonTypeTemplateParmExprClass:
            return Value(llvm::cast<clang::SubstNonTypeTemplateParmExpr>(e)->getReplacement());
        case Stmt::CXXRewrittenBinaryOperatorClass:
            return Value(llvm::cast<clang::CXXRewrittenBinaryOperator>(e)->getSemanticForm());
        case Stmt::ChooseExprClass:
            return Value(llvm::cast<clang::ChooseExpr>(e)->getChosenSubExpr());
        case Stmt::GenericSelectionExprClass:
            return Value(llvm::cast<clang::GenericSelectionExpr>(e)->getResultExpr());
        case Stmt::CompoundLiteralExprClass:
            return Value(llvm::cast<clang::CompoundLiteralExpr>(e)->getInitializer());
        // extendLifetime_ is set only while the subexpression is lowered, and restored afterwards.
        // Inside a function, `const S& r = S();` extends its temporary to r's scope while `f(S())`
        // does not; a temporary of static or thread storage is never marked.
        case Stmt::MaterializeTemporaryExprClass: {
            const auto* materialize = llvm::cast<clang::MaterializeTemporaryExpr>(e);
            bool extend = materialize->getExtendingDecl() != nullptr &&
                          materialize->getStorageDuration() == clang::SD_Automatic;
            bool previous = extendLifetime_;
            extendLifetime_ = extend;
            IR::Expression* value = Value(materialize->getSubExpr());
            extendLifetime_ = previous;
            return value;
        }
        case Stmt::CXXBindTemporaryExprClass: {
            const auto* bind = llvm::cast<clang::CXXBindTemporaryExpr>(e);
            // The flag is read and cleared here, so temporaries made inside this one's initialiser
            // are not extended along with it.
            bool extend = extendLifetime_;
            extendLifetime_ = false;
            IR::Expression* value = Value(bind->getSubExpr());
            if (value->GetKind() == Operator::Symbol && value->GetSymbol() != nullptr &&
                value->GetSymbol()->IsTemporary()) {
                // An extended temporary, or one made outside any open full expression, is
                // destroyed with the innermost scope (one is opened if none exists); any other
                // temporary is destroyed with the innermost full expression.
                std::vector<Cleanup>& list =
                    extend || fullExpressions_.empty()
                        ? (scopes_.empty() ? scopes_.emplace_back() : scopes_.back())
                        : fullExpressions_.back();
                AddCleanup(list, value->GetSymbol(), bind->getType());
            }
            return value;
        }
        case Stmt::OpaqueValueExprClass: {
            const auto* opaque = llvm::cast<clang::OpaqueValueExpr>(e);
            // A value already lowered for this opaque expression, such as the common operand of `a
            // ?: b` or the awaited object of co_await, is reused through Fresh instead of
            // evaluating its source again. Otherwise the source is lowered in place.
            if (auto found = opaqueValues_.find(opaque); found != opaqueValues_.end()) {
                return Fresh(found->second);
            }
            return Value(opaque->getSourceExpr());
        }

        // Names and constants.
        case Stmt::DeclRefExprClass:
            return DeclRef(llvm::cast<clang::DeclRefExpr>(e));
        case Stmt::CXXThisExprClass:
            // Inside a lambda that captured `this`, thisSymbol_ is the closure pointer, and `this`
            // is read from the capture field thisCapture_.
            if (thisCapture_ != nullptr && thisSymbol_ != nullptr) {
                return x.MakeMemberAccess(Operator::Arrow, Sym(thisSymbol_),
                                          tu_.types.Field(thisCapture_), Lower(e->getType()));
            }
            if (thisSymbol_ == nullptr) {
                return Fallback(e, "CXXThisExpr outside a member function");
            }
            return Sym(thisSymbol_);
        case Stmt::IntegerLiteralClass:
        case Stmt::CharacterLiteralClass:
        case Stmt::CXXBoolLiteralExprClass:
        case Stmt::CXXNullPtrLiteralExprClass:
        case Stmt::GNUNullExprClass:
        case Stmt::FloatingLiteralClass:
        case Stmt::StringLiteralClass:
        case Stmt::PredefinedExprClass:
            return Literal(e);
        case Stmt::UnaryExprOrTypeTraitExprClass:
        case Stmt::TypeTraitExprClass:
        case Stmt::ArrayTypeTraitExprClass:
        case Stmt::ExpressionTraitExprClass:
        case Stmt::CXXNoexceptExprClass:
        case Stmt::SizeOfPackExprClass:
        case Stmt::OffsetOfExprClass:
        case Stmt::SourceLocExprClass:
        case Stmt::ConceptSpecializationExprClass:
        case Stmt::RequiresExprClass:
            return ConstantValue(e);
        case Stmt::ImplicitValueInitExprClass:
        case Stmt::CXXScalarValueInitExprClass:
            // Value-initialisation such as `T()` and the implicit fill of missing initialisers
            // both lower to ZeroValue.
            return ZeroValue(e->getType());

        // Operators.
        case Stmt::UnaryOperatorClass:
            return UnaryOperator(llvm::cast<clang::UnaryOperator>(e));
        case Stmt::BinaryOperatorClass:
        case Stmt::CompoundAssignOperatorClass:
            return BinaryOperator(llvm::cast<clang::BinaryOperator>(e));
        case Stmt::ConditionalOperatorClass:
        case Stmt::BinaryConditionalOperatorClass:
            return Conditional(llvm::cast<clang::AbstractConditionalOperator>(e));
        case Stmt::ArraySubscriptExprClass: {
            const auto* subscript = llvm::cast<clang::ArraySubscriptExpr>(e);
            // The base is lowered before the index, so nodes of calls in the base are emitted
            // first.
            IR::Expression* base = Value(subscript->getBase());
            // An index that is a constant expression is its value.
            const clang::Expr* indexExpr = subscript->getIdx();
            IR::Expression* index = nullptr;
            clang::Expr::EvalResult constant;
            // KnownInteger is tried first. Otherwise constant evaluation is used only for an
            // integral, value-independent index whose evaluation has no side effects: with
            // `constexpr int n = 2;`, `a[n + 1]` gets the constant index 3, while `a[f()]` keeps
            // its expression.
            if (std::optional<llvm::APSInt> known = KnownInteger(indexExpr)) {
                index = x.MakeIntegerConstant(IntegerOf(*known), Lower(indexExpr->getType()));
            } else if (!indexExpr->isValueDependent() &&
                       indexExpr->getType()->isIntegralOrEnumerationType() &&
                       indexExpr->EvaluateAsInt(constant, tu_.ast) && !constant.HasSideEffects &&
                       constant.Val.isInt()) {
                index = x.MakeIntegerConstant(IntegerOf(constant.Val.getInt()),
                                              Lower(indexExpr->getType()));
            } else {
                index = Value(indexExpr);
            }
            return x.MakeIndex(base, index, Lower(e->getType()));
        }
        case Stmt::MemberExprClass:
            return Member(llvm::cast<clang::MemberExpr>(e));

        // Conversions.
        case Stmt::ImplicitCastExprClass:
            return ImplicitCast(llvm::cast<clang::ImplicitCastExpr>(e));
        case Stmt::CStyleCastExprClass:
        case Stmt::CXXFunctionalCastExprClass:
        case Stmt::CXXStaticCastExprClass:
        case Stmt::CXXReinterpretCastExprClass:
        case Stmt::CXXConstCastExprClass:
        case Stmt::CXXDynamicCastExprClass:
        case Stmt::BuiltinBitCastExprClass:
            return ExplicitCast(llvm::cast<clang::ExplicitCastExpr>(e));

        // Calls and objects.
        case Stmt::CallExprClass:
        case Stmt::CXXMemberCallExprClass:
        case Stmt::CXXOperatorCallExprClass:
        case Stmt::UserDefinedLiteralClass:
            return Call(llvm::cast<clang::CallExpr>(e), true);
        case Stmt::CXXConstructExprClass:
        case Stmt::CXXTemporaryObjectExprClass:
            return ConstructTemporary(llvm::cast<clang::CXXConstructExpr>(e));
        case Stmt::CXXNewExprClass:
            return New(llvm::cast<clang::CXXNewExpr>(e));
        case Stmt::CXXDeleteExprClass:
            Delete(llvm::cast<clang::CXXDeleteExpr>(e));
            return VoidValue();
        case Stmt::CXXThrowExprClass:
            Throw(llvm::cast<clang::CXXThrowExpr>(e));
            return VoidValue();
        case Stmt::CXXPseudoDestructorExprClass:
            return VoidValue();
        case Stmt::AtomicExprClass:
            return Atomic(llvm::cast<clang::AtomicExpr>(e), true);
        case Stmt::VAArgExprClass: {
            const auto* vaArg = llvm::cast<clang::VAArgExpr>(e);
            // va_arg becomes a call to a synthetic function named __builtin_va_arg that takes the
            // va_list and returns the expression's type.
            return SyntheticCall("__builtin_va_arg", {Value(vaArg->getSubExpr())}, e->getType(),
                                 true);
        }
        case Stmt::InitListExprClass:
            return InitList(llvm::cast<clang::InitListExpr>(e));
        case Stmt::CXXStdInitializerListExprClass: {
            const auto* list = llvm::cast<clang::CXXStdInitializerListExpr>(e);
            IR::Expression* elements = Value(list->getSubExpr());
            // A std::initializer_list is modelled as a struct whose single element is its backing
            // array.
            return x.MakeStructInit(std::vector<IR::Expression*>{elements}, Lower(e->getType()));
        }
        case Stmt::LambdaExprClass:
            return Lambda(llvm::cast<clang::LambdaExpr>(e));
        case Stmt::ArrayInitLoopExprClass: {
            // Copying an array member by member (captures, implicit copies): the
            // value is the source array.
            const auto* loop = llvm::cast<clang::ArrayInitLoopExpr>(e);
            return Value(loop->getCommonExpr()->getSourceExpr());
        }
        case Stmt::StmtExprClass:
            return StatementExpression(e);
        case Stmt::CoawaitExprClass:
        case Stmt::CoyieldExprClass: {
            // co_await / co_yield: the awaited object is made, then the value is
            // what resuming gives (the await_resume call).
            const auto* suspend = llvm::cast<clang::CoroutineSuspendExpr>(e);
            if (suspend->getOpaqueValue() != nullptr && suspend->getCommonExpr() != nullptr &&
                suspend->getResumeExpr() != nullptr) {
                // The common expression is lowered once and stored under the opaque value that the
                // resume expression refers to. So the awaited object is made before await_resume
                // runs, and it is not made again.
                opaqueValues_[suspend->getOpaqueValue()] = Value(suspend->getCommonExpr());
                return Value(suspend->getResumeExpr());
            }
            break;
        }
        case Stmt::CXXTypeidExprClass: {
            const auto* typeId = llvm::cast<clang::CXXTypeidExpr>(e);
            // A type operand, or an expression operand that is not potentially evaluated (anything
            // but a glvalue of polymorphic class type), has a type known statically. Only a
            // potentially evaluated operand is lowered and asked for its dynamic type.
            if (typeId->isTypeOperand()) {
                return x.SetType(x.MakeStaticTypeId(Lower(typeId->getTypeOperand(tu_.ast))),
                                 Lower(e->getType()));
            }
            if (!typeId->isPotentiallyEvaluated()) {
                return x.SetType(x.MakeStaticTypeId(Lower(typeId->getExprOperand()->getType())),
                                 Lower(e->getType()));
            }
            return x.MakeUnary(Operator::DynamicTypeId, Value(typeId->getExprOperand()),
                               Lower(e->getType()));
        }
        default:
            break;
    }
    return Fallback(e, e->getStmtClassName());
}

IR::Expression* FunctionLowerer::Literal(const clang::Expr* e) {
    IR::ExpressionManager& x = Exprs();
    IR::Type* type = Lower(e->getType());
    // Integers keep the signedness of their type, characters become their value, true and false
    // become 1 and 0, and nullptr and __null become the integer 0 of their pointer type. Floats
    // become an approximate double with no type attached.
    if (const auto* integer = llvm::dyn_cast<clang::IntegerLiteral>(e)) {
        return x.MakeIntegerConstant(
            IntegerOf(integer->getValue(), e->getType()->isUnsignedIntegerOrEnumerationType()),
            type);
    }
    if (const auto* character = llvm::dyn_cast<clang::CharacterLiteral>(e)) {
        return x.MakeIntegerConstant(static_cast<std::int64_t>(character->getValue()), type);
    }
    if (const auto* boolean = llvm::dyn_cast<clang::CXXBoolLiteralExpr>(e)) {
        return x.MakeIntegerConstant(boolean->getValue() ? 1 : 0, type);
    }
    if (llvm::isa<clang::CXXNullPtrLiteralExpr>(e) || llvm::isa<clang::GNUNullExpr>(e)) {
        return x.MakeIntegerConstant(0, type);
    }
    if (const auto* floating = llvm::dyn_cast<clang::FloatingLiteral>(e)) {
        return x.MakeFloatConstant(floating->getValueAsApproximateDouble());
    }
    const clang::StringLiteral* literal = llvm::dyn_cast<clang::StringLiteral>(e);
    // `__func__` and similar names carry their text as a string literal, which is lowered like any
    // other; if none is available, the expression falls back.
    if (const auto* predefined = llvm::dyn_cast<clang::PredefinedExpr>(e)) {
        literal = predefined->getFunctionName();
    }
    if (literal == nullptr) {
        return Fallback(e, e->getStmtClassName());
    }
    // A literal is an array of const characters, as its type says.
    if (literal->getCharByteWidth() == 1) {
        // One-byte literals keep their bytes as they are; wider ones are converted to UTF-16 by
        // WideText.
        llvm::StringRef bytes = literal->getBytes();
        return x.SetType(x.MakeString(std::string_view(bytes.data(), bytes.size())), type);
    }
    Utility::WideString text = WideText(literal);
    return x.SetType(x.MakeWideString(text), type);
}

IR::Expression* FunctionLowerer::ConstantValue(const clang::Expr* e) {
    IR::ExpressionManager& x = Exprs();
    // Dependent expressions cannot be evaluated, so they fall back. noexcept is taken from its
    // computed value. Everything else is evaluated as an rvalue and kept only when evaluation
    // succeeds without side effects and gives an integer, a float, or the address of a string
    // literal or predefined name.
    if (e->isValueDependent() || e->isTypeDependent()) {
        return Fallback(e, e->getStmtClassName());
    }
    if (const auto* noexceptExpr = llvm::dyn_cast<clang::CXXNoexceptExpr>(e)) {
        return x.MakeIntegerConstant(noexceptExpr->getValue() ? 1 : 0, Lower(e->getType()));
    }
    clang::Expr::EvalResult result;
    if (e->EvaluateAsRValue(result, tu_.ast) && !result.HasSideEffects) {
        const clang::APValue& value = result.Val;
        if (value.isInt()) {
            return x.MakeIntegerConstant(IntegerOf(value.getInt()), Lower(e->getType()));
        }
        if (value.isFloat()) {
            return x.MakeFloatConstant(value.getFloat().convertToDouble());
        }
        if (value.isLValue()) {
            if (const clang::Expr* base = value.getLValueBase().dyn_cast<const clang::Expr*>()) {
                if (llvm::isa<clang::StringLiteral>(base) ||
                    llvm::isa<clang::PredefinedExpr>(base)) {
                    return Literal(base);
                }
            }
        }
    }
    // sizeof of a variable-length array and the like.
    return Fallback(e, e->getStmtClassName());
}

// Arrays and records get empty init lists and real floating types get 0.0. Every other type
// (integers, enums, pointers, member pointers) gets the integer 0 of its lowered type.
IR::Expression* FunctionLowerer::ZeroValue(clang::QualType type) {
    IR::ExpressionManager& x = Exprs();
    IR::Type* lowered = Lower(type);
    clang::QualType canonical = type.getCanonicalType();
    if (canonical->isArrayType()) {
        return x.MakeArrayInit({}, lowered);
    }
    if (canonical->isRecordType()) {
        return x.MakeStructInit({}, lowered);
    }
    if (canonical->isRealFloatingType()) {
        return x.MakeFloatConstant(0.0);
    }
    return x.MakeIntegerConstant(0, lowered);
}

IR::Expression* FunctionLowerer::VariableUse(const clang::VarDecl* variable) {
    // Captured variables of a lambda are members of its closure.
    if (auto capture = captures_.find(variable); capture != captures_.end() && thisSymbol_) {
        const clang::FieldDecl* field = capture->second;
        IR::Expression* member = Exprs().MakeMemberAccess(
            Operator::Arrow, Sym(thisSymbol_), tu_.types.Field(field), Lower(field->getType()));
        return UseReference(member, field->getType());
    }
    IR::Symbol* symbol = nullptr;
    if (auto local = locals_.find(variable); local != locals_.end()) {
        symbol = local->second;
    } else if (variable->hasGlobalStorage() && !variable->isStaticLocal()) {
        symbol = tu_.symbols.Global(variable);
    } else if (variable->isUsableInConstantExpressions(tu_.ast)) {
        // A constant of an enclosing function, used without being captured.
        if (const clang::APValue* value = variable->evaluateValue(); value && value->isInt()) {
            return Exprs().MakeIntegerConstant(IntegerOf(value->getInt()),
                                               Lower(variable->getType()));
        }
    }
    if (symbol == nullptr) {
        if (variable->isStaticLocal()) {
            // A static local not yet in locals_ gets a global variable symbol under the name
            // StaticLocalName gives it here.
            std::string name = SymbolNaming::StaticLocalName(variable->getName(), "", 0);
            symbol = Exprs().FindSymbol(name, IR::SymbolKind::GlobalVariable,
                                        Lower(variable->getType()));
        } else {
            // A variable of another function (invalid code, or an enclosing
            // function's local seen from a local class).
            symbol = NewLocal(variable, Lower(variable->getType()));
        }
    }
    return UseReference(Sym(symbol), variable->getType());
}

IR::Expression* FunctionLowerer::DeclRef(const clang::DeclRefExpr* e) {
    const clang::ValueDecl* decl = e->getDecl();
    if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl)) {
        return VariableUse(variable);
    }
    if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
        return Sym(tu_.symbols.Function(function));
    }
    if (const auto* enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(decl)) {
        return Exprs().MakeIntegerConstant(IntegerOf(enumerator->getInitVal()),
                                           Lower(e->getType()));
    }
    if (const auto* binding = llvm::dyn_cast<clang::BindingDecl>(decl)) {
        // A structured binding is lowered as the expression it is bound to; a binding without one
        // falls back.
        if (const clang::Expr* bound = binding->getBinding()) {
            return Value(bound);
        }
        return Fallback(e, "BindingDecl");
    }
    if (const auto* object = llvm::dyn_cast<clang::TemplateParamObjectDecl>(decl)) {
        // A class-type template argument object is a global variable under its qualified name, so
        // every use of it asks for the same symbol.
        std::string name = tu_.naming.QualifiedName(object);
        IR::Symbol* symbol =
            Exprs().FindSymbol(name, IR::SymbolKind::GlobalVariable, Lower(object->getType()));
        return Sym(symbol);
    }
    return Fallback(e, "DeclRefExpr");
}

IR::Expression* FunctionLowerer::Member(const clang::MemberExpr* e) {
    const clang::ValueDecl* member = e->getMemberDecl();
    if (const auto* field = llvm::dyn_cast<clang::FieldDecl>(member)) {
        // The base is lowered first, and the access is Arrow or Dot as written; a reference member
        // is then read through by UseReference.
        IR::Expression* base = Value(e->getBase());
        IR::Expression* access =
            Exprs().MakeMemberAccess(e->isArrow() ? Operator::Arrow : Operator::Dot, base,
                                     tu_.types.Field(field), Lower(field->getType()));
        return UseReference(access, field->getType());
    }
    if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(member)) {
        // A static data member reached through an object is used as the variable itself; the base
        // expression is not lowered.
        return VariableUse(variable);
    }
    if (const auto* enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(member)) {
        return Exprs().MakeIntegerConstant(IntegerOf(enumerator->getInitVal()),
                                           Lower(e->getType()));
    }
    // Only a static member function has a value of its own here; a non-static one named without a
    // call falls back.
    if (const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(member);
        method != nullptr && method->isStatic()) {
        return Sym(tu_.symbols.Function(method));
    }
    return Fallback(e, "MemberExpr of a member function");
}

IR::Expression* FunctionLowerer::UnaryOperator(const clang::UnaryOperator* e) {
    IR::ExpressionManager& x = Exprs();
    IR::Type* type = Lower(KnownType(e));
    const clang::Expr* operand = e->getSubExpr();
    switch (e->getOpcode()) {
        case clang::UO_AddrOf: {
            // A pointer to member: &C::f, &C::m.
            if (e->getType()->isMemberPointerType()) {
                const auto* reference = llvm::dyn_cast<clang::DeclRefExpr>(operand->IgnoreParens());
                if (reference != nullptr) {
                    if (const auto* field =
                            llvm::dyn_cast<clang::FieldDecl>(reference->getDecl())) {
                        return x.MakeAddress(x.MakeField(tu_.types.Field(field)), type);
                    }
                    if (const auto* method =
                            llvm::dyn_cast<clang::CXXMethodDecl>(reference->getDecl())) {
                        return x.MakeAddress(Sym(tu_.symbols.Function(method)), type);
                    }
                }
                return Fallback(e, "pointer to member");
            }
            return x.MakeAddress(Value(operand), type);
        }
        case clang::UO_Deref:
            return x.MakeUnary(Operator::Dereference, Value(operand), type);
        case clang::UO_Plus:
            return x.MakeUnary(Operator::UnaryPlus, Value(operand), type);
        case clang::UO_Minus: {
            IR::Expression* value = Value(operand);
            // For `-5` the operand is the constant 5, so the result is the constant -5 of the
            // expression's type rather than a Negate node.
            if (value->GetKind() == Operator::Constant && value->HasIntegerValue()) {
                // A negative number is a constant.
                return x.MakeIntegerConstant(-value->GetIntegerValue(), type);
            }
            return x.MakeUnary(Operator::Negate, value, type);
        }
        case clang::UO_Not:
            return x.MakeUnary(Operator::BitNot, Value(operand), type);
        case clang::UO_LNot:
            return x.MakeUnary(Operator::Not, Value(operand), type);
        case clang::UO_PreInc:
        case clang::UO_PreDec:
        case clang::UO_PostInc:
        case clang::UO_PostDec: {
            // Increments and decrements are a binary operator whose right operand is the int
            // constant 1, whatever the operand's type; the result type is the expression's.
            Operator op = e->getOpcode() == clang::UO_PreInc    ? Operator::PreIncrement
                          : e->getOpcode() == clang::UO_PreDec  ? Operator::PreDecrement
                          : e->getOpcode() == clang::UO_PostInc ? Operator::PostIncrement
                                                                : Operator::PostDecrement;
            IR::Expression* target = Value(operand);
            IR::Expression* one = x.MakeIntegerConstant(1, tu_.ir.Types().GetInt());
            return x.MakeBinary(op, target, one, type);
        }
        case clang::UO_Extension:
            return Value(operand);
        default: {
            // __real and __imag of complex numbers.
            std::string construct =
                "UnaryOperator " + clang::UnaryOperator::getOpcodeStr(e->getOpcode()).str();
            return Fallback(e, construct.c_str());
        }
    }
}

IR::Expression* FunctionLowerer::BinaryOperator(const clang::BinaryOperator* e) {
    IR::ExpressionManager& x = Exprs();
    clang::BinaryOperatorKind kind = e->getOpcode();
    // In a comma, the left side is lowered as a discarded statement and the right side gives the
    // value.
    if (kind == clang::BO_Comma) {
        Discard(e->getLHS());
        return Value(e->getRHS());
    }
    // && and || become branches only when a side emits nodes; otherwise both sides are plain
    // operands of an And or Or expression, with the left lowered before the right.
    if ((kind == clang::BO_LAnd || kind == clang::BO_LOr) &&
        (ProducesNodes(e->getLHS()) || ProducesNodes(e->getRHS()))) {
        return ShortCircuit(e);
    }
    IR::Expression* left = Value(e->getLHS());
    IR::Expression* right = Value(e->getRHS());
    return x.MakeBinary(BinaryOperatorFor(kind), left, right, Lower(KnownType(e)));
}

// `a && b` and `a || b` with calls in them: the left value goes into a
// temporary that decides whether the right side runs; the temporary is the result.
IR::Expression* FunctionLowerer::ShortCircuit(const clang::BinaryOperator* e) {
    IR::ExpressionManager& x = Exprs();
    bool isAnd = e->getOpcode() == clang::BO_LAnd;
    // For `f() && g()`, the code emits result = f() and then a branch on result. The edge where
    // g() must run is made pending before the right side is lowered, so result = g() hangs off it.
    // The skip edge is added only after the right side, so it joins the code that follows rather
    // than the right side.
    IR::Symbol* result = NewTemporary(tu_.types.Bool());
    IR::Expression* left = Value(e->getLHS());
    builder_.AddExpression(x.MakeAssignToSymbol(result, left));
    IR::CfgNode* branch = builder_.AddBranch(Sym(result));
    // The right side runs on the true edge of &&, the false edge of ||.
    Hole skip{branch, isAnd ? 1u : 0u};
    builder_.AddPending(Hole{branch, isAnd ? 0u : 1u});
    IR::Expression* right = Value(e->getRHS());
    builder_.AddExpression(x.MakeAssignToSymbol(result, right));
    builder_.AddPending(skip);
    return Sym(result);
}

IR::Expression* FunctionLowerer::Conditional(const clang::AbstractConditionalOperator* e) {
    IR::ExpressionManager& x = Exprs();
    const clang::Expr* condition = e->getCond();
    const clang::Expr* thenExpr = e->getTrueExpr();
    const clang::Expr* elseExpr = e->getFalseExpr();
    const auto* binary = llvm::dyn_cast<clang::BinaryConditionalOperator>(e);
    // The common operand is stored under the opaque value before anything else, so the condition
    // and the true arm both refer to that one lowering.
    if (binary != nullptr) {
        // `a ?: b`: a is evaluated once and is both the condition and the value.
        IR::Expression* common = Value(binary->getCommon());
        opaqueValues_[binary->getOpaqueValue()] = common;
    }
    bool branches = ProducesNodes(thenExpr) || ProducesNodes(elseExpr);
    // Arms without calls need no branching: the whole operator is one Question expression,
    // although lowering the condition may still emit nodes first.
    if (!branches) {
        IR::Expression* c = Value(condition);
        IR::Expression* t = Value(thenExpr);
        IR::Expression* f = Value(elseExpr);
        return x.SetType(x.MakeQuestion(c, t, f), Lower(e->getType()));
    }
    clang::QualType type = e->getType();
    bool isVoid = type->isVoidType();
    // A glvalue result is kept in a temporary of lvalue reference type and read through
    // UseReference, so `(c ? x : y) = 1` writes x or y. A void result needs no temporary, and its
    // arms are discarded.
    bool isGlvalue = e->isGLValue() && !isVoid;
    clang::QualType resultType = isGlvalue ? tu_.ast.getLValueReferenceType(type) : type;
    IR::Symbol* result = isVoid ? nullptr : NewTemporary(Lower(resultType));

    // The condition is settled into a temporary, within a full expression of its own, before the
    // branch is added.
    IR::Expression* test = ConditionTemporary(condition);
    IR::CfgNode* branch = builder_.AddBranch(test);
    std::vector<Hole> done;
    // Side 0 (then) and side 1 (else) each start from their own branch edge. The holes left open
    // at the end of each arm are collected and made pending together afterwards, so the next node
    // joins both arms.
    for (unsigned side = 0; side < 2; ++side) {
        builder_.AddPending(Hole{branch, side});
        const clang::Expr* arm = side == 0 ? thenExpr : elseExpr;
        if (result == nullptr) {
            Discard(arm);
        } else {
            IR::Expression* value = Value(arm);
            if (isGlvalue) {
                value = BindReference(value, resultType);
            }
            builder_.AddExpression(x.MakeAssignToSymbol(result, value));
        }
        std::vector<Hole> end = builder_.TakePending();
        done.insert(done.end(), end.begin(), end.end());
    }
    builder_.AddPending(done);
    if (result == nullptr) {
        return VoidValue();
    }
    return isGlvalue ? UseReference(Sym(result), resultType) : Sym(result);
}

IR::Expression* FunctionLowerer::InitList(const clang::InitListExpr* e) {
    IR::ExpressionManager& x = Exprs();
    // The semantic form has implicit initialisers filled in and designators resolved, so its inits
    // line up with the fields in order.
    if (!e->isSemanticForm() && e->getSemanticForm() != nullptr) {
        e = e->getSemanticForm();
    }
    clang::QualType type = e->getType();
    // A transparent list has the meaning of its sole initialiser and is lowered as that
    // initialiser.
    if (e->isTransparent() && e->getNumInits() == 1) {
        return Value(e->getInit(0));
    }
    clang::QualType canonical = type.getCanonicalType();
    // `int x{}` gives 0, and `int x{5}` gives 5.
    if (!canonical->isArrayType() && !canonical->isRecordType()) {
        // A scalar initialised from braces.
        return e->getNumInits() == 0 ? ZeroValue(type) : Value(e->getInit(0));
    }
    std::vector<IR::Expression*> elements;
    elements.reserve(e->getNumInits());
    // fields mirrors the order of the semantic inits: one null slot per base class, then every
    // named field. For `struct D : B { int& r; int n; }` and `D{b, x, 1}`, fields is [null, r, n],
    // so only x is bound as a reference.
    std::vector<const clang::FieldDecl*> fields;
    const clang::RecordDecl* record = canonical->getAsRecordDecl();
    if (record != nullptr) {
        if (const auto* cxx = llvm::dyn_cast<clang::CXXRecordDecl>(record)) {
            for (unsigned i = 0; i < cxx->getNumBases(); ++i) {
                fields.push_back(nullptr);
            }
        }
        for (const clang::FieldDecl* field : record->fields()) {
            if (!field->isUnnamedBitfield()) {
                fields.push_back(field);
            }
        }
        // A union's list holds only the member it initialises, so that member becomes the only
        // slot.
        if (record->isUnion() && e->getInitializedFieldInUnion() != nullptr) {
            fields.assign(1, e->getInitializedFieldInUnion());
        }
    }
    for (unsigned i = 0; i < e->getNumInits(); ++i) {
        const clang::Expr* init = e->getInit(i);
        IR::Expression* value = Value(init);
        if (i < fields.size() && fields[i] != nullptr && fields[i]->getType()->isReferenceType()) {
            value = BindReference(value, fields[i]->getType());
        }
        elements.push_back(value);
    }
    IR::Type* lowered = Lower(type);
    return canonical->isArrayType() ? x.MakeArrayInit(elements, lowered)
                                    : x.MakeStructInit(elements, lowered);
}

IR::Expression* FunctionLowerer::Lambda(const clang::LambdaExpr* e) {
    // When a discovery callback is set, it is told of the lambda's call operator or, for a generic
    // lambda, of every specialisation of its call operator template.
    if (tu_.discovered) {
        const clang::CXXRecordDecl* closure = e->getLambdaClass();
        if (const clang::FunctionTemplateDecl* generic =
                closure->getDependentLambdaCallOperator()) {
            for (const clang::FunctionDecl* instance : generic->specializations()) {
                tu_.discovered(instance);
            }
        } else if (const clang::CXXMethodDecl* call = closure->getLambdaCallOperator()) {
            tu_.discovered(call);
        }
    }
    std::vector<IR::Expression*> elements;
    auto field = e->getLambdaClass()->field_begin();
    auto fieldEnd = e->getLambdaClass()->field_end();
    // Capture initialisers pair with closure fields in order. A null initialiser still uses up its
    // field, and a reference capture is bound as a reference. The closure value is a struct init
    // of the captured values.
    for (const clang::Expr* init : e->capture_inits()) {
        if (field == fieldEnd) {
            break;
        }
        const clang::FieldDecl* member = *field++;
        if (init == nullptr) {
            continue;  // a captured variable-length array bound
        }
        IR::Expression* value = Value(init);
        if (member->getType()->isReferenceType()) {
            value = BindReference(value, member->getType());
        }
        elements.push_back(value);
    }
    return Exprs().MakeStructInit(elements, Lower(e->getType()));
}

// A statement expression `({ ...; x; })` runs its statements in a scope of their own. The last
// statement gives the value only when it is an expression and the result type is not void: `({ int
// t = f(); t + 1; })` yields t + 1.
IR::Expression* FunctionLowerer::StatementExpression(const clang::Expr* e) {
    const auto* statementExpr = llvm::cast<clang::StmtExpr>(e);
    const clang::CompoundStmt* compound = statementExpr->getSubStmt();
    PushScope();
    IR::Expression* result = nullptr;
    unsigned count = compound->size();
    unsigned index = 0;
    for (const clang::Stmt* statement : compound->body()) {
        ++index;
        const auto* value = llvm::dyn_cast<clang::Expr>(statement);
        if (index == count && value != nullptr && !e->getType()->isVoidType()) {
            result = Value(value);
        } else {
            Statement(statement);
        }
    }
    // The scope is closed at the closing brace's location; with no value, the result is the void
    // value.
    PopScope(compound->getRBracLoc());
    return result != nullptr ? result : VoidValue();
}

void FunctionLowerer::Discard(const clang::Expr* e) {
    if (e == nullptr) {
        return;
    }
    // Look through what does not change whether the expression is a call.
    const clang::Expr* core = e;
    // Parentheses, cleanups, constant wrappers and an explicit `(void)` cast of a call are
    // stripped, so `(void)f();` is lowered as a call whose value is not used.
    while (true) {
        if (const auto* paren = llvm::dyn_cast<clang::ParenExpr>(core)) {
            core = paren->getSubExpr();
        } else if (const auto* cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(core)) {
            core = cleanups->getSubExpr();
        } else if (const auto* constant = llvm::dyn_cast<clang::ConstantExpr>(core)) {
            core = constant->getSubExpr();
        } else if (const auto* cast = llvm::dyn_cast<clang::CastExpr>(core);
                   cast != nullptr && cast->getCastKind() == clang::CK_ToVoid &&
                   !llvm::isa<clang::ImplicitCastExpr>(core) &&
                   llvm::isa<clang::CallExpr>(cast->getSubExpr()->IgnoreParens())) {
            core = cast->getSubExpr();
        } else {
            break;
        }
    }
    if (const auto* call = llvm::dyn_cast<clang::CallExpr>(core)) {
        // Call is reached here without going through Value, so the depth is raised by hand.
        DepthCounter depth(depth_);
        if (IR::Expression* value = Call(call, false); value != nullptr) {
            // A builtin that is no call (__builtin_expect, ...): its value is a
            // full expression of its own.
            IR::Expression* inner = value;
            if (inner->GetKind() != Operator::Constant &&
                inner->GetKind() != Operator::InexpressiblePrimitive &&
                !(inner->GetKind() == Operator::Symbol && inner->GetSymbol() != nullptr &&
                  inner->GetSymbol()->IsTemporary())) {
                builder_.AddExpression(value);
            }
        }
        return;
    }
    if (const auto* atomic = llvm::dyn_cast<clang::AtomicExpr>(core)) {
        Atomic(atomic, false);
        return;
    }
    // Both sides of a discarded comma are discarded, and a void ?: lowers its arms as discarded
    // statements.
    if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(core);
        binary != nullptr && binary->getOpcode() == clang::BO_Comma) {
        Discard(binary->getLHS());
        Discard(binary->getRHS());
        return;
    }
    if (const auto* conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(core);
        conditional != nullptr && core->getType()->isVoidType()) {
        Conditional(conditional);
        return;
    }
    // Anything else is lowered as a value, and implicit casts are looked through. Then only a
    // value that is not a constant, string, inexpressible value or temporary becomes a node: `5;`
    // adds nothing, while `x = 1;` and even a plain `x;` add one.
    IR::Expression* value = Value(core);
    // Constants, the void of a call or throw, and a temporary holding a call's
    // value do nothing on their own.
    IR::Expression* inner = value;
    while (inner->GetKind() == Operator::ImplicitCast && inner->GetChildCount() == 1) {
        inner = inner->GetChild(0);
    }
    switch (inner->GetKind()) {
        case Operator::Constant:
        case Operator::String:
        case Operator::WideString:
        case Operator::InexpressiblePrimitive:
            return;
        case Operator::Symbol:
            if (inner->GetSymbol() != nullptr && inner->GetSymbol()->IsTemporary()) {
                return;
            }
            break;
        default:
            break;
    }
    builder_.AddExpression(value);
}

// The condition is lowered inside its own full expression, at its own location. A value that is
// already a temporary is used directly, and any other is stored in a new temporary of the
// condition's type. The full expression is closed only after that store.
IR::Expression* FunctionLowerer::ConditionTemporary(const clang::Expr* condition) {
    if (condition == nullptr) {
        // Only after errors.
        tu_.CountFallback("missing condition");
        // With no condition, the branch tests a bool temporary set to an inexpressible value.
        IR::Symbol* temporary = NewTemporary(tu_.types.Bool());
        builder_.AddExpression(
            Exprs().MakeAssignToSymbol(temporary, Exprs().MakeInexpressible(tu_.types.Bool())));
        return Sym(temporary);
    }
    LocationScope where(builder_, Where(condition->getExprLoc()));
    BeginFullExpression();
    IR::Expression* value = Value(condition);
    IR::Symbol* temporary = nullptr;
    if (value->GetKind() == Operator::Symbol && value->GetSymbol() != nullptr &&
        value->GetSymbol()->IsTemporary()) {
        // Already a temporary (a call's value, a short-circuit result).
        temporary = value->GetSymbol();
    } else {
        temporary = NewTemporary(Lower(condition->getType()));
        builder_.AddExpression(Exprs().MakeAssignToSymbol(temporary, value));
    }
    EndFullExpression();
    return Sym(temporary);
}

// Answers whether lowering the expression would emit CFG nodes. Calls, new, delete, throw,
// statement expressions, atomics, va_arg, non-trivial constructions and commas do, and an
// unevaluated operand never does. Answers are cached in producesNodes_ across calls.
bool FunctionLowerer::ProducesNodes(const clang::Expr* root) {
    if (root == nullptr) {
        return false;
    }
    if (auto found = producesNodes_.find(root); found != producesNodes_.end()) {
        return found->second;
    }
    // Post-order over the evaluated subexpressions with an explicit stack; every
    // node's answer is kept, so nested operators are looked at once.
    struct Frame {
        const clang::Stmt* statement;
        bool expanded;
    };
    std::vector<Frame> stack{{root, false}};
    std::vector<const clang::Stmt*> children;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const clang::Stmt* s = frame.statement;
        // A statement may be reached again through a shared subexpression; once it is answered, it
        // is skipped.
        if (s == nullptr || producesNodes_.count(s) != 0) {
            stack.pop_back();
            continue;
        }
        children.clear();
        bool leafAnswer = false;
        bool isLeaf = false;
        switch (s->getStmtClass()) {
            case clang::Stmt::CallExprClass:
            case clang::Stmt::CXXMemberCallExprClass:
            case clang::Stmt::CXXOperatorCallExprClass:
            case clang::Stmt::UserDefinedLiteralClass:
            case clang::Stmt::CXXNewExprClass:
            case clang::Stmt::CXXDeleteExprClass:
            case clang::Stmt::CXXThrowExprClass:
            case clang::Stmt::StmtExprClass:
            case clang::Stmt::AtomicExprClass:
            case clang::Stmt::VAArgExprClass:
                isLeaf = true;
                leafAnswer = true;
                break;
            case clang::Stmt::CXXConstructExprClass:
            case clang::Stmt::CXXTemporaryObjectExprClass: {
                // A construction counts by itself only when its constructor is unknown or not
                // trivial; for a trivial one, its arguments decide.
                const clang::CXXConstructorDecl* constructor =
                    llvm::cast<clang::CXXConstructExpr>(s)->getConstructor();
                if (constructor == nullptr || !constructor->isTrivial()) {
                    isLeaf = true;
                    leafAnswer = true;
                }
                break;
            }
            case clang::Stmt::BinaryOperatorClass:
                // A comma always counts, since its discarded left side may become a node of its
                // own.
                if (llvm::cast<clang::BinaryOperator>(s)->getOpcode() == clang::BO_Comma) {
                    isLeaf = true;
                    leafAnswer = true;
                }
                break;
            // Operands that are not evaluated.
            case clang::Stmt::UnaryExprOrTypeTraitExprClass:
            case clang::Stmt::CXXNoexceptExprClass:
            case clang::Stmt::TypeTraitExprClass:
            case clang::Stmt::RequiresExprClass:
            case clang::Stmt::ConceptSpecializationExprClass:
                isLeaf = true;
                break;
            case clang::Stmt::CXXTypeidExprClass:
                // typeid of a polymorphic glvalue is evaluated, so its operand is looked into;
                // otherwise the operand is skipped.
                isLeaf = !llvm::cast<clang::CXXTypeidExpr>(s)->isPotentiallyEvaluated();
                break;
            default:
                break;
        }
        if (isLeaf) {
            producesNodes_[s] = leafAnswer;
            stack.pop_back();
            continue;
        }
        // The evaluated children.
        if (const auto* lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
            for (const clang::Expr* init : lambda->capture_inits()) {
                children.push_back(init);
            }
        } else if (const auto* defaultArg = llvm::dyn_cast<clang::CXXDefaultArgExpr>(s)) {
            children.push_back(defaultArg->getExpr());
        } else if (const auto* defaultInit = llvm::dyn_cast<clang::CXXDefaultInitExpr>(s)) {
            children.push_back(defaultInit->getExpr());
        } else if (const auto* opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(s)) {
            children.push_back(opaque->getSourceExpr());
        } else {
            for (const clang::Stmt* child : s->children()) {
                children.push_back(child);
            }
        }
        // On the first visit the frame is marked and its unanswered children are pushed; it is
        // answered on the second visit, after they are.
        if (!frame.expanded) {
            frame.expanded = true;
            for (const clang::Stmt* child : children) {
                if (child != nullptr && producesNodes_.count(child) == 0) {
                    stack.push_back(Frame{child, false});
                }
            }
            continue;
        }
        // The answer is true if any child's answer is: for `a + f()`, the call is a leaf answered
        // true, so the sum is true too.
        bool answer = false;
        for (const clang::Stmt* child : children) {
            if (child != nullptr) {
                auto found = producesNodes_.find(child);
                answer = answer || (found != producesNodes_.end() && found->second);
            }
        }
        producesNodes_[s] = answer;
        stack.pop_back();
    }
    return producesNodes_.lookup(root);
}

}  // namespace Qor::FrontEnd
