#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "cfg/expr/ExpressionManager.h"
#include "utility/ObjectArena.h"
#include "utility/ReferenceCounted.h"
#include "utility/RunArena.h"

namespace Qor::IR {

// The expression manager. Holds a reference on each of its three collaborators
// and owns every expression it makes; all are released when the last reference
// to the manager goes. Derive from it to observe or change a factory: Rebuild
// goes through the virtual factories.
class C_ExpressionManager : public Utility::C_ReferenceCounted<ExpressionManager> {
public:
    // Null collaborators are replaced: a new global symbol manager, a new type
    // manager over it, a new local symbol manager attached to the type manager.
    // The manager registers itself with each symbol manager that has none yet.
    C_ExpressionManager(TypeManager* typeManager, SymbolManager* globalSymbolManager,
                        SymbolManager* localSymbolManager);

    TypeManager* GetTypeManager() override { return typeManager_.get(); }
    SymbolManager* GetLocalSymbolManager() override { return localSymbolManager_.get(); }
    SymbolManager* GetGlobalSymbolManager() override { return globalSymbolManager_.get(); }
    SymbolManager* GetSymbolManager(const Symbol* symbol) override;
    Expression* Rebuild(const Expression* expr, std::span<Expression* const> newChildren) override;
    Symbol* FindSymbol(std::string_view name, SymbolKind kind, Type* type) override;

    Expression* MakeNop() override;
    Expression* MakeIntegerConstant(std::int64_t value, Type* type) override;
    Expression* MakeFloatConstant(double value) override;
    Expression* MakeWideString(Utility::WideStringView text) override;
    Expression* MakeString(std::string_view text) override;
    Expression* MakeSymbol(Symbol* symbol) override;
    Expression* MakeField(Symbol* field) override;
    Expression* MakeCurrentException() override;
    Expression* MakeReturnValue(Type* type) override;
    Expression* MakeParameter(std::uint64_t index, Type* type) override;
    Expression* MakeCalleeParameter(std::uint64_t index, Type* type) override;
    Expression* MakeInexpressible(Type* type) override;
    Expression* MakeUnboundReference(std::string_view name, Type* type) override;
    Expression* MakeUnary(Operator op, Expression* operand, Type* type,
                          CastKind castKind = CastKind::None) override;
    Expression* MakeBinary(Operator op, Expression* left, Expression* right, Type* type) override;
    Expression* MakeAnnotationPrimitive(PrimitiveKind kind, Expression* operand) override;
    Expression* MakeMemberAccess(Operator op, Expression* object, Symbol* field,
                                 Type* type) override;
    Expression* MakeAssign(Expression* left, Expression* right) override;
    Expression* MakeAssignToSymbol(Symbol* symbol, Expression* right) override;
    Expression* MakeAddress(Expression* operand, Type* type) override;
    Expression* MakeAssignConstant(Symbol* symbol, std::int64_t value) override;
    Expression* MakeCatchTest(Expression* operand, Type* caughtType) override;
    Expression* MakeDynamicCast(Expression* operand, Type* type) override;
    Expression* MakeStaticTypeId(Type* type) override;
    Expression* MakeIndex(Expression* base, Expression* index, Type* type) override;
    Expression* MakeArrayInit(std::span<Expression* const> elements, Type* type) override;
    Expression* MakeStructInit(std::span<Expression* const> elements, Type* type) override;
    Expression* MakeQuestion(Expression* condition, Expression* thenValue,
                             Expression* elseValue) override;
    Expression* SetTemporaryBinding(Expression* expr, Expression* value,
                                    bool isDefinition) override;
    Expression* SetType(Expression* expr, Type* type) override;

    std::size_t GetExpressionCount() const override { return expressions_.size(); }

protected:
    // Frees every expression, then the references on the collaborators.
    ~C_ExpressionManager() override;

private:
    // Fields at their built values with the given kind and type.
    static Expression::Fields NewRecord(Operator kind, Type* type);
    // Makes the expression in the owned blocks and returns it.
    Expression* Add(const Expression::Fields& record);
    // The same with a copy of `children` as its children.
    Expression* Add(Expression::Fields& record, std::span<Expression* const> children);
    // A copy of `text` that lives as long as the manager.
    Utility::CheckedSpan<char> CopyText(std::string_view text);
    Expression* MakeList(Operator kind, std::span<Expression* const> elements, Type* type);

    Utility::RefPtr<SymbolManager> globalSymbolManager_;
    Utility::RefPtr<TypeManager> typeManager_;
    Utility::RefPtr<SymbolManager> localSymbolManager_;
    // Every expression made, in creation order, and the runs its fields point to.
    Utility::ObjectArena<Expression> expressions_;
    Utility::RunArena<Expression*> children_;
    Utility::RunArena<char> texts_;
    Utility::RunArena<char16_t> wideTexts_;
};

}  // namespace Qor::IR
