/*
 * Builds and owns every expression node. Each Make method fills a fresh record from NewRecord,
 * sets the value its operator uses, and passes it to Add. Add stores the record in expressions_
 * and stamps its creation ordinal; child pointers and text are first copied into the manager's
 * children_, texts_ and wideTexts_ pools. The constructor connects one type manager and a global
 * and a local symbol manager, creating any that are not supplied, and registers itself with each
 * symbol manager that has no expression manager yet. Rebuild reads a record back and calls the
 * same Make methods, so a rebuilt node gets the same checks and defaults as a new one.
 */
#include "cfg/expr/C_ExpressionManager.h"

#include <utility>

#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/Type.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"
#include "utility/FailFast.h"

namespace Qor::IR {

// Null arguments are passed on unchanged; the constructor replaces each one.
ExpressionManager* CreateExpressionManager(TypeManager* typeManager,
                                           SymbolManager* globalSymbolManager,
                                           SymbolManager* localSymbolManager) {
    return new C_ExpressionManager(typeManager, globalSymbolManager, localSymbolManager);
}

C_ExpressionManager::C_ExpressionManager(TypeManager* typeManager,
                                         SymbolManager* globalSymbolManager,
                                         SymbolManager* localSymbolManager) {
    // The global symbol manager is settled first because a type manager created below is built on
    // it. A supplied manager is shared; a missing one is created here and adopted.
    globalSymbolManager_ = globalSymbolManager != nullptr
                               ? Utility::RefPtr<SymbolManager>::Share(globalSymbolManager)
                               : Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    // CreateTypeManager receives the final global manager, whether it was supplied or created on
    // the line above.
    typeManager_ =
        typeManager != nullptr
            ? Utility::RefPtr<TypeManager>::Share(typeManager)
            : Utility::RefPtr<TypeManager>::Adopt(CreateTypeManager(globalSymbolManager_.get()));
    // Only a local manager created here is attached to the type manager. A supplied one is left as
    // it is, even when the type manager itself was created here.
    if (localSymbolManager != nullptr) {
        localSymbolManager_ = Utility::RefPtr<SymbolManager>::Share(localSymbolManager);
    } else {
        localSymbolManager_ = Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
        typeManager_->AttachLocalSymbolManager(localSymbolManager_.get());
    }
    // Registration is first come: a symbol manager already tied to another expression manager
    // keeps that one.
    if (globalSymbolManager_->GetExpressionManager() == nullptr) {
        globalSymbolManager_->SetExpressionManager(this);
    }
    if (localSymbolManager_->GetExpressionManager() == nullptr) {
        localSymbolManager_->SetExpressionManager(this);
    }
}

// Releases in the reverse of construction order: expressions first, then the local symbol manager,
// then the type manager, and the global symbol manager last, since a type manager created here was
// built on it.
C_ExpressionManager::~C_ExpressionManager() {
    // Symbol managers may outlive us: leave them no dangling registration.
    for (SymbolManager* symbols : {globalSymbolManager_.get(), localSymbolManager_.get()}) {
        // Only a registration that still names this manager is cleared, so one set by another
        // expression manager survives.
        if (symbols->GetExpressionManager() == this) {
            symbols->SetExpressionManager(nullptr);
        }
    }
    expressions_.clear();
    localSymbolManager_.reset();
    typeManager_.reset();
    globalSymbolManager_.reset();
}

// A null symbol counts as local. Type names, fields and both member kinds belong to the type
// manager's symbol manager.
SymbolManager* C_ExpressionManager::GetSymbolManager(const Symbol* symbol) {
    if (symbol == nullptr) {
        return GetLocalSymbolManager();
    }
    switch (symbol->GetKind()) {
        case SymbolKind::Parameter:
        case SymbolKind::Return:
        case SymbolKind::Local:
        case SymbolKind::Temporary:
            return GetLocalSymbolManager();
        case SymbolKind::Function:
        case SymbolKind::GlobalVariable:
            return GetGlobalSymbolManager();
        case SymbolKind::TypeName:
        case SymbolKind::Field:
        case SymbolKind::Member1:
        case SymbolKind::Member2:
            return GetTypeManager()->GetSymbolManager();
    }
    // Reached only for a kind value outside the enumerators listed above.
    return nullptr;
}

// Each memory-location kind goes to the MakeFunction or MakeVariable of the symbol manager that
// owns that kind, always with a null final argument. Type names, fields and members end in the
// internal error below.
Symbol* C_ExpressionManager::FindSymbol(std::string_view name, SymbolKind kind, Type* type) {
    switch (kind) {
        case SymbolKind::Function:
            return GetGlobalSymbolManager()->MakeFunction(name, type, nullptr);
        case SymbolKind::GlobalVariable:
            return GetGlobalSymbolManager()->MakeVariable(name, kind, type, nullptr);
        case SymbolKind::Parameter:
        case SymbolKind::Return:
        case SymbolKind::Local:
        case SymbolKind::Temporary:
            return GetLocalSymbolManager()->MakeVariable(name, kind, type, nullptr);
        default:
            RUK_FAIL("!\"ExpressionManager::Find cannot handle non-memory locations\"");
    }
}

// Only what the factory methods take is carried over. The new node gets a new ordinal, and fields
// set afterwards, such as a type given by SetType to a Question or a temporary binding, are not
// copied.
Expression* C_ExpressionManager::Rebuild(const Expression* expr,
                                         std::span<Expression* const> newChildren) {
    if (expr == nullptr) {
        return nullptr;
    }
    // A non-empty newChildren must have exactly as many entries as the old node has children. For
    // example, rebuilding a two-child Index needs zero or two entries.
    RUK_ASSERT(newChildren.empty() || expr->GetChildCount() == newChildren.size());
    // The record is read once by value; every case below works from this snapshot.
    const ExpressionRecord old = expr->Record();
    // Children runs never move or change under a factory call: no copy needed.
    const Utility::CheckedSpan<Expression*> children =
        newChildren.empty() ? old.children : Utility::CheckedSpan<Expression*>(newChildren);
    auto child = [&children](std::size_t index) { return children[index]; };

    const Operator op = old.kind;
    switch (op) {
        case Operator::Nop:
            return MakeNop();
        case Operator::Constant:
            // A constant without an integer value is rebuilt as a float constant, and float
            // constants carry no type.
            return old.hasIntegerValue ? MakeIntegerConstant(old.integerValue, old.type)
                                       : MakeFloatConstant(old.floatValue);
        case Operator::String:
            return MakeString(old.stringValue);
        case Operator::WideString:
            return MakeWideString(old.wideStringValue);
        case Operator::Field:
            return MakeField(old.symbol);
        case Operator::Symbol:
            return MakeSymbol(old.symbol);
        case Operator::CurrentException:
            return MakeCurrentException();
        case Operator::Parameter:
            return MakeParameter(old.parameterIndex, old.type);
        case Operator::CalleeParameter:
            return MakeCalleeParameter(old.parameterIndex, old.type);
        case Operator::InexpressiblePrimitive:
            return MakeInexpressible(old.type);
        case Operator::ReturnValue:
            return MakeReturnValue(old.type);
        case Operator::UnboundReference:
            return MakeUnboundReference(old.name, old.type);
        case Operator::AnnotationPrimitive:
            return MakeAnnotationPrimitive(old.primitiveKind, child(0));
        case Operator::StaticTypeId:
            return MakeStaticTypeId(old.typeOperand);
        case Operator::Dot:
        case Operator::Arrow:
            return MakeMemberAccess(op, child(0), old.symbol, old.type);
        case Operator::CatchTest:
            return MakeCatchTest(child(0), old.typeOperand);
        case Operator::DynamicCast:
            // Only MakeDynamicCast gives a type operand; one made by MakeUnary
            // has none and is rebuilt the way it was made.
            if (old.typeOperand != nullptr) {
                return MakeDynamicCast(child(0), old.typeOperand);
            }
            return MakeUnary(op, child(0), old.type, old.castKind);
        case Operator::Question:
            return MakeQuestion(child(0), child(1), child(2));
        case Operator::ArrayInit:
            // An initialiser's whole child run becomes the element list, so its length is
            // preserved.
            return MakeArrayInit(std::span(children.begin(), children.end()), old.type);
        case Operator::StructInit:
            return MakeStructInit(std::span(children.begin(), children.end()), old.type);
        default:
            break;
    }
    // Any other operator is rebuilt by arity. One child goes to MakeUnary with the old type and
    // cast kind. A binary operator, for example Index with children {a, b}, becomes MakeBinary(op,
    // a, b, old.type). Anything else is an internal error.
    if (GetArity(op) == 1) {
        return MakeUnary(op, child(0), old.type, old.castKind);
    }
    if (IsBinaryOperator(op)) {
        return MakeBinary(op, child(0), child(1), old.type);
    }
    RUK_FAIL("!\"Unexpected operator\"");
}

// Every field other than kind and type keeps its default from Expression::Fields.
Expression::Fields C_ExpressionManager::NewRecord(Operator kind, Type* type) {
    Expression::Fields record;
    record.kind = kind;
    record.type = type;
    return record;
}

Expression* C_ExpressionManager::Add(const Expression::Fields& record) {
    static_assert(sizeof(Expression) == 64, "expressions are one cache line");
    // The new expression's ordinal is its index in expressions_, so the first expression made gets
    // 0.
    Expression* made = expressions_.emplace(record);
    const std::size_t ordinal = expressions_.size() - 1;
    // Ordinals that do not fit below kNoOrdinal saturate to kNoOrdinal rather than wrap in the
    // 32-bit field.
    made->MutableFields().ordinal = ordinal < Expression::kNoOrdinal
                                        ? static_cast<std::uint32_t>(ordinal)
                                        : Expression::kNoOrdinal;
    return made;
}

// The children are copied into the children_ pool and the record points at that copy. Callers can
// therefore pass a stack array or the address of a parameter, as MakeBinary and MakeUnary do.
Expression* C_ExpressionManager::Add(Expression::Fields& record,
                                     std::span<Expression* const> children) {
    std::span<Expression*> run = children_.Copy(children);
    record.children = run.data();
    record.childCount = static_cast<std::uint32_t>(run.size());
    return Add(record);
}

// The text is copied into texts_, so the string_view passed in need not outlive the call.
Utility::CheckedSpan<char> C_ExpressionManager::CopyText(std::string_view text) {
    std::span<char> run = texts_.Copy(std::span(text.data(), text.size()));
    return {run.data(), run.size()};
}

Expression* C_ExpressionManager::MakeNop() {
    return Add(NewRecord(Operator::Nop, nullptr));
}

Expression* C_ExpressionManager::MakeIntegerConstant(std::int64_t value, Type* type) {
    auto record = NewRecord(Operator::Constant, type);
    record.hasIntegerValue = true;
    record.value.integer = value;
    return Add(record);
}

Expression* C_ExpressionManager::MakeFloatConstant(double value) {
    auto record = NewRecord(Operator::Constant, nullptr);
    record.hasFloatValue = true;
    record.value.floating = value;
    return Add(record);
}

// Wide text is copied into the wideTexts_ pool, so the caller's view may be released after the
// call.
Expression* C_ExpressionManager::MakeWideString(Utility::WideStringView text) {
    auto record = NewRecord(Operator::WideString, nullptr);
    std::span<char16_t> run = wideTexts_.Copy(std::span(text.data(), text.size()));
    record.value.wideText = {run.data(), run.size()};
    return Add(record);
}

Expression* C_ExpressionManager::MakeString(std::string_view text) {
    auto record = NewRecord(Operator::String, nullptr);
    Utility::CheckedSpan<char> run = CopyText(text);
    record.value.text = {run.data(), run.size()};
    return Add(record);
}

// The occurrence takes the symbol's type and starts with no temporary binding.
Expression* C_ExpressionManager::MakeSymbol(Symbol* symbol) {
    QOR_REQUIRE(symbol);
    auto record = NewRecord(Operator::Symbol, symbol->GetType());
    record.value.temporaryValue = nullptr;
    record.symbol = symbol;
    return Add(record);
}

// A field reference is made with no type.
Expression* C_ExpressionManager::MakeField(Symbol* field) {
    QOR_REQUIRE(field);
    auto record = NewRecord(Operator::Field, nullptr);
    record.symbol = field;
    return Add(record);
}

Expression* C_ExpressionManager::MakeCurrentException() {
    return Add(NewRecord(Operator::CurrentException, nullptr));
}

Expression* C_ExpressionManager::MakeReturnValue(Type* type) {
    return Add(NewRecord(Operator::ReturnValue, type));
}

// The index is stored as given, with no range check against any signature.
Expression* C_ExpressionManager::MakeParameter(std::uint64_t index, Type* type) {
    auto record = NewRecord(Operator::Parameter, type);
    record.value.parameterIndex = index;
    return Add(record);
}

Expression* C_ExpressionManager::MakeCalleeParameter(std::uint64_t index, Type* type) {
    auto record = NewRecord(Operator::CalleeParameter, type);
    record.value.parameterIndex = index;
    return Add(record);
}

Expression* C_ExpressionManager::MakeInexpressible(Type* type) {
    return Add(NewRecord(Operator::InexpressiblePrimitive, type));
}

Expression* C_ExpressionManager::MakeUnboundReference(std::string_view name, Type* type) {
    auto record = NewRecord(Operator::UnboundReference, type);
    Utility::CheckedSpan<char> run = CopyText(name);
    record.value.text = {run.data(), run.size()};
    return Add(record);
}

// One child is stored, and castKind is recorded for every unary operator, not only casts.
Expression* C_ExpressionManager::MakeUnary(Operator op, Expression* operand, Type* type,
                                           CastKind castKind) {
    QOR_REQUIRE(operand);
    auto record = NewRecord(op, type);
    record.castKind = castKind;
    return Add(record, std::span(&operand, 1));
}

Expression* C_ExpressionManager::MakeBinary(Operator op, Expression* left, Expression* right,
                                            Type* type) {
    QOR_REQUIRE(left);
    QOR_REQUIRE(right);
    auto record = NewRecord(op, type);
    Expression* const children[] = {left, right};
    return Add(record, children);
}

// The primitive kind is stored in the integer slot of the value.
Expression* C_ExpressionManager::MakeAnnotationPrimitive(PrimitiveKind kind, Expression* operand) {
    QOR_REQUIRE(operand);
    auto record = NewRecord(Operator::AnnotationPrimitive, nullptr);
    record.value.integer = static_cast<std::int64_t>(kind);
    return Add(record, std::span(&operand, 1));
}

Expression* C_ExpressionManager::MakeMemberAccess(Operator op, Expression* object, Symbol* field,
                                                  Type* type) {
    QOR_REQUIRE(object);
    QOR_REQUIRE(field);
    // Any operator other than Arrow must be Dot.
    if (op != Operator::Arrow) {
        RUK_ASSERT(op == Operator::Dot);
    }
    auto record = NewRecord(op, type);
    record.symbol = field;
    return Add(record, std::span(&object, 1));
}

Expression* C_ExpressionManager::MakeAssign(Expression* left, Expression* right) {
    return MakeBinary(Operator::Assign, left, right, nullptr);
}

Expression* C_ExpressionManager::MakeAssignToSymbol(Symbol* symbol, Expression* right) {
    QOR_REQUIRE(symbol);
    QOR_REQUIRE(right);
    // The assignment keeps a type only when both sides hold the same Type pointer. For example, an
    // int symbol assigned an int expression keeps int, while an int symbol assigned a long
    // expression gets a null type.
    Type* type = symbol->GetType() == right->GetType() ? symbol->GetType() : nullptr;
    return MakeBinary(Operator::Assign, MakeSymbol(symbol), right, type);
}

Expression* C_ExpressionManager::MakeAddress(Expression* operand, Type* type) {
    QOR_REQUIRE(operand);
    // With no type given, the pointer type is derived from the operand. An operand of type int[4]
    // gives a pointer to int, and an int operand gives a pointer to int. An operand without a type
    // leaves the type null.
    if (type == nullptr) {
        Type* pointee = operand->GetType();
        if (pointee != nullptr) {
            if (pointee->IsArray()) {
                pointee = pointee->GetElementType();
            }
            type = GetTypeManager()->MakePointer(TypeKind::Pointer, pointee);
        }
    }
    return MakeUnary(Operator::Address, operand, type);
}

Expression* C_ExpressionManager::MakeAssignConstant(Symbol* symbol, std::int64_t value) {
    QOR_REQUIRE(symbol);
    Type* type = symbol->GetType();
    // Both the constant and the assignment take the symbol's type.
    return MakeBinary(Operator::Assign, MakeSymbol(symbol), MakeIntegerConstant(value, type), type);
}

Expression* C_ExpressionManager::MakeCatchTest(Expression* operand, Type* caughtType) {
    QOR_REQUIRE(operand);
    // The result type is the type manager's bool. The caught type goes in the type operand and may
    // be null.
    auto record = NewRecord(Operator::CatchTest, GetTypeManager()->GetBool());
    record.value.typeOperand = caughtType;
    return Add(record, std::span(&operand, 1));
}

Expression* C_ExpressionManager::MakeDynamicCast(Expression* operand, Type* type) {
    QOR_REQUIRE(operand);
    QOR_REQUIRE(type);
    // The target type goes in the type operand while the node's own type stays null. Rebuild
    // relies on this to tell these casts apart from one made by MakeUnary.
    auto record = NewRecord(Operator::DynamicCast, nullptr);
    record.value.typeOperand = type;
    return Add(record, std::span(&operand, 1));
}

// A type-id has no children; its only operand is the type.
Expression* C_ExpressionManager::MakeStaticTypeId(Type* type) {
    QOR_REQUIRE(type);
    auto record = NewRecord(Operator::StaticTypeId, nullptr);
    record.value.typeOperand = type;
    return Add(record);
}

Expression* C_ExpressionManager::MakeIndex(Expression* base, Expression* index, Type* type) {
    return MakeBinary(Operator::Index, base, index, type);
}

// An empty element list is allowed and gives a node with zero children.
Expression* C_ExpressionManager::MakeList(Operator kind, std::span<Expression* const> elements,
                                          Type* type) {
    auto record = NewRecord(kind, type);
    return Add(record, elements);
}

Expression* C_ExpressionManager::MakeArrayInit(std::span<Expression* const> elements, Type* type) {
    return MakeList(Operator::ArrayInit, elements, type);
}

Expression* C_ExpressionManager::MakeStructInit(std::span<Expression* const> elements, Type* type) {
    return MakeList(Operator::StructInit, elements, type);
}

Expression* C_ExpressionManager::MakeQuestion(Expression* condition, Expression* thenValue,
                                              Expression* elseValue) {
    QOR_REQUIRE(condition);
    QOR_REQUIRE(thenValue);
    QOR_REQUIRE(elseValue);
    // A conditional is made with a null type.
    auto record = NewRecord(Operator::Question, nullptr);
    Expression* const children[] = {condition, thenValue, elseValue};
    return Add(record, children);
}

Expression* C_ExpressionManager::SetTemporaryBinding(Expression* expr, Expression* value,
                                                     bool isDefinition) {
    QOR_REQUIRE(expr);
    // The expression is changed in place and the same pointer is returned.
    Expression::Fields& record = expr->MutableFields();
    if (record.kind == Operator::Symbol) {
        record.value.temporaryValue = value;
    } else {
        RUK_ASSERT(value == nullptr);  // only Symbol occurrences are bound
    }
    // The definition flag is set for every kind, including kinds that take no binding.
    record.isNotDefiningOccurrence = !isDefinition;
    return expr;
}

// The type is replaced in place on the existing node.
Expression* C_ExpressionManager::SetType(Expression* expr, Type* type) {
    QOR_REQUIRE(expr);
    expr->MutableFields().type = type;
    return expr;
}

}  // namespace Qor::IR
