#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/symbol/SymbolKind.h"
#include "utility/PointerMap.h"
#include "utility/ReferenceCounted.h"
#include "utility/WideString.h"

namespace Qor::IR {

class SymbolManager;
class TypeManager;

// Creates every Expression and owns it until the manager dies (expressions are
// never freed one by one). Arguments marked required must not be null: a null
// one stops the process (fail-fast). Internal errors raise Utility::RukException.
class ExpressionManager : public Utility::ReferenceCounted {
public:
    virtual TypeManager* GetTypeManager() = 0;
    virtual SymbolManager* GetLocalSymbolManager() = 0;
    virtual SymbolManager* GetGlobalSymbolManager() = 0;
    // By the symbol's kind: null or 6-9 local; 0 and 2 global; 1, 3, 4, 5 the type
    // manager's symbol manager; anything else null.
    virtual SymbolManager* GetSymbolManager(const Symbol* symbol) = 0;
    // A new expression like `expr` with `newChildren` (empty keeps the old ones).
    virtual Expression* Rebuild(const Expression* expr,
                                std::span<Expression* const> newChildren) = 0;
    // Finds or creates the symbol of that name and kind (0, 2, 6-9).
    virtual Symbol* FindSymbol(std::string_view name, SymbolKind kind, Type* type) = 0;

    virtual Expression* MakeIntegerConstant(std::int64_t value, Type* type) = 0;
    virtual Expression* MakeFloatConstant(double value) = 0;
    virtual Expression* MakeWideString(Utility::WideStringView text) = 0;
    virtual Expression* MakeString(std::string_view text) = 0;
    virtual Expression* MakeSymbol(Symbol* symbol) = 0;  // required
    virtual Expression* MakeField(Symbol* field) = 0;    // required
    virtual Expression* MakeCurrentException() = 0;
    virtual Expression* MakeReturnValue(Type* type) = 0;
    virtual Expression* MakeParameter(std::uint64_t index, Type* type) = 0;
    virtual Expression* MakeCalleeParameter(std::uint64_t index, Type* type) = 0;
    virtual Expression* MakeInexpressible(Type* type) = 0;
    virtual Expression* MakeUnboundReference(std::string_view name, Type* type) = 0;
    virtual Expression* MakeUnary(Operator op, Expression* operand, Type* type,
                                  CastKind castKind = CastKind::None) = 0;
    virtual Expression* MakeBinary(Operator op, Expression* left, Expression* right,
                                   Type* type) = 0;
    virtual Expression* MakeAnnotationPrimitive(PrimitiveKind kind, Expression* operand) = 0;
    // op must be Dot or Arrow ("op == Operator::Dot" otherwise).
    virtual Expression* MakeMemberAccess(Operator op, Expression* object, Symbol* field,
                                         Type* type) = 0;
    virtual Expression* MakeAssign(Expression* left, Expression* right) = 0;
    virtual Expression* MakeAssignToSymbol(Symbol* symbol, Expression* right) = 0;
    // A null type becomes pointer-to-operand-type (pointer-to-element for arrays).
    virtual Expression* MakeAddress(Expression* operand, Type* type) = 0;
    virtual Expression* MakeAssignConstant(Symbol* symbol, std::int64_t value) = 0;
    virtual Expression* MakeCatchTest(Expression* operand, Type* caughtType) = 0;
    virtual Expression* MakeDynamicCast(Expression* operand, Type* type) = 0;
    virtual Expression* MakeStaticTypeId(Type* type) = 0;
    virtual Expression* MakeIndex(Expression* base, Expression* index, Type* type) = 0;
    virtual Expression* MakeArrayInit(std::span<Expression* const> elements, Type* type) = 0;
    virtual Expression* MakeStructInit(std::span<Expression* const> elements, Type* type) = 0;
    virtual Expression* MakeQuestion(Expression* condition, Expression* thenValue,
                                     Expression* elseValue) = 0;
    // Binds a Symbol occurrence to `value` (null: unbinds); any other
    // expression takes only a null value (else the internal error
    // "value == nullptr").
    virtual Expression* SetTemporaryBinding(Expression* expr, Expression* value,
                                            bool isDefinition) = 0;
    virtual Expression* SetType(Expression* expr, Type* type) = 0;

    // A Nop with no type and no children (what Rebuild makes of a Nop).
    virtual Expression* MakeNop() = 0;
    // Number of expressions made so far.
    virtual std::size_t GetExpressionCount() const = 0;
};

// Makes a C_ExpressionManager (reference count 1, owned by the caller). Null
// collaborators are replaced by new ones.
ExpressionManager* CreateExpressionManager(TypeManager* typeManager = nullptr,
                                           SymbolManager* globalSymbolManager = nullptr,
                                           SymbolManager* localSymbolManager = nullptr);

// The temporary binding over all expression trees of a graph: call Count on
// every root, then Bind on the same roots in the same order.
//
// Count notes each Symbol occurrence of a temporary it meets, so that Bind
// visits only those instead of walking the trees again; a root Bind is given
// out of turn is walked afresh (same result, more work). Per-temporary state
// is kept by the symbol's ordinal relative to the first temporary met (the
// temporaries of one graph are made together), by address for the others.
class TemporaryBinding {
public:
    explicit TemporaryBinding(ExpressionManager& manager) : manager_(manager) {}
    void Count(Expression* root);
    void Bind(Expression* root);

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    struct Score {
        const Symbol* symbol = nullptr;
        std::uint32_t score = 0;
        Expression* definition = nullptr;
    };
    struct Occurrence {
        Expression* expr;
        std::uint32_t temporary;  // index in scores_
        bool written;             // a definition (plain assignment target)
    };
    struct CountedRoot {
        Expression* root;
        std::size_t end;  // its occurrences end here in occurrences_
    };
    // A step of a tree walk: the access mode handed down (a bit set) and the
    // right side of the assignment whose left side `expr` is (else null).
    struct Visit {
        Expression* expr;
        std::uint32_t mode;
        Expression* assignedValue;
    };

    // The index in scores_ of `symbol`'s entry; entered when absent if `enter`,
    // else kNone.
    std::uint32_t IndexOf(const Symbol* symbol, bool enter);
    void Apply(Expression* expr, std::uint32_t temporary, bool written);

    ExpressionManager& manager_;
    std::vector<Score> scores_;
    // scores_ index + 1 (0: none) by symbol ordinal - base_.
    std::vector<std::uint32_t> byOrdinal_;
    std::uint32_t base_ = kNone;
    Utility::PointerMap<Symbol, std::uint32_t> others_;
    std::vector<Occurrence> occurrences_;
    std::vector<CountedRoot> counted_;
    std::vector<Visit> stack_;  // of the walk under way, kept for the next
    std::size_t nextBound_ = 0;
};

}  // namespace Qor::IR
