#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cfg/expr/Operator.h"
#include "utility/CheckedSpan.h"
#include "utility/WideString.h"

namespace Qor::IR {

class Expression;
class Symbol;
class Type;

// The record behind an Expression. Changed after creation only by the
// ExpressionManager (rebuilding, setting the type, the temporary binding).
struct ExpressionRecord {
    Operator kind = Operator::Nop;
    Type* type = nullptr;
    std::vector<Expression*> children;
    bool isNotDefiningOccurrence = false;
    Expression* temporaryValue = nullptr;
    Symbol* symbol = nullptr;
    bool hasIntegerValue = false;
    std::int64_t integerValue = 0;
    bool hasFloatValue = false;
    double floatValue = 0.0;
    std::string stringValue;
    Utility::WideString wideStringValue;
    Type* typeOperand = nullptr;
    std::uint64_t parameterIndex = 0;
    std::string name;
    PrimitiveKind primitiveKind = PrimitiveKind::None;
    CastKind castKind = CastKind::None;
};

// A node of an expression tree. Owned by its ExpressionManager; pointers stay
// valid for the manager's life. Expressions are not interned: identity is
// pointer identity. All queries require a non-null expression.
class Expression {
public:
    explicit Expression(ExpressionRecord&& record) : record_(std::move(record)) {}
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    Operator GetKind() const { return record_.kind; }
    Type* GetType() const { return record_.type; }
    std::size_t GetChildCount() const { return record_.children.size(); }
    // An index not below GetChildCount() stops the process.
    Expression* GetChild(std::size_t index) const {
        return Utility::CheckedSpan<Expression*>(record_.children)[index];
    }
    Utility::CheckedSpan<Expression*> GetChildren() const { return record_.children; }
    int GetArity() const { return IR::GetArity(record_.kind); }
    Symbol* GetSymbol() const { return record_.symbol; }
    bool HasIntegerValue() const { return record_.hasIntegerValue; }
    std::int64_t GetIntegerValue() const { return record_.integerValue; }
    bool IsFloatConstant() const { return record_.hasFloatValue; }
    double GetFloatValue() const { return record_.floatValue; }
    std::string_view GetStringValue() const { return record_.stringValue; }
    Utility::WideStringView GetWideStringValue() const { return record_.wideStringValue; }
    Type* GetTypeOperand() const { return record_.typeOperand; }
    std::uint64_t GetParameterIndex() const { return record_.parameterIndex; }
    std::string_view GetName() const { return record_.name; }
    PrimitiveKind GetPrimitiveKind() const { return record_.primitiveKind; }
    CastKind GetCastKind() const { return record_.castKind; }
    Expression* GetTemporaryValue() const { return record_.temporaryValue; }
    bool HasTemporaryValue() const { return record_.temporaryValue != nullptr; }
    bool IsNotDefiningOccurrence() const { return record_.isNotDefiningOccurrence; }

    // Steps through casts (StaticCast..DynamicCast) to the first non-cast.
    const Expression* SkipCasts() const;
    Expression* SkipCasts() { return const_cast<Expression*>(std::as_const(*this).SkipCasts()); }

    const ExpressionRecord& Record() const { return record_; }
    // For the ExpressionManager and stored-expression readers only.
    ExpressionRecord& MutableRecord() { return record_; }

private:
    ExpressionRecord record_;
};

}  // namespace Qor::IR
