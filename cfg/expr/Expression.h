#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "cfg/expr/Operator.h"
#include "utility/CheckedSpan.h"
#include "utility/WideString.h"

namespace Qor::IR {

class Expression;
class Symbol;
class Type;

// Every field of an expression, by value, for readers that store or compare
// whole expressions. The views point into storage the expression's manager
// owns; fields an operator does not carry are at their defaults.
struct ExpressionRecord {
    Operator kind = Operator::Nop;
    Type* type = nullptr;
    Utility::CheckedSpan<Expression*> children;
    bool isNotDefiningOccurrence = false;
    Expression* temporaryValue = nullptr;
    Symbol* symbol = nullptr;
    bool hasIntegerValue = false;
    std::int64_t integerValue = 0;
    bool hasFloatValue = false;
    double floatValue = 0.0;
    std::string_view stringValue;
    Utility::WideStringView wideStringValue;
    Type* typeOperand = nullptr;
    std::uint64_t parameterIndex = 0;
    std::string_view name;
    PrimitiveKind primitiveKind = PrimitiveKind::None;
    CastKind castKind = CastKind::None;
};

// A node of an expression tree. Owned by its ExpressionManager; pointers stay
// valid for the manager's life. Expressions are not interned: identity is
// pointer identity. All queries require a non-null expression.
//
// The fields are packed (64 bytes): the operator-specific value shares one
// slot, and children and texts live in runs the manager owns.
class Expression {
public:
    // GetOrdinal of an expression without one.
    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t{0};

    // What the manager fills in. `value` holds, by operator: the integer of an
    // integer Constant and the primitive kind of an AnnotationPrimitive
    // (`integer`); the double of a float Constant; the text of a String or an
    // UnboundReference; the text of a WideString; the index of a Parameter or
    // CalleeParameter; the type operand of CatchTest, DynamicCast and
    // StaticTypeId; the temporary value bound to a Symbol. Every other
    // operator leaves it zero.
    struct Fields {
        Operator kind = Operator::Nop;
        CastKind castKind = CastKind::None;
        std::uint32_t childCount = 0;
        std::uint32_t ordinal = kNoOrdinal;
        bool hasIntegerValue = false;
        bool hasFloatValue = false;
        bool isNotDefiningOccurrence = false;
        Type* type = nullptr;
        Expression** children = nullptr;
        Symbol* symbol = nullptr;
        union Value {
            std::int64_t integer;
            double floating;
            std::uint64_t parameterIndex;
            Type* typeOperand;
            Expression* temporaryValue;
            struct {
                const char* data;
                std::size_t size;
            } text;
            struct {
                const char16_t* data;
                std::size_t size;
            } wideText;
        } value{.text = {nullptr, 0}};
    };

    explicit Expression(const Fields& fields) : fields_(fields) {}
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    Operator GetKind() const { return fields_.kind; }
    Type* GetType() const { return fields_.type; }
    std::size_t GetChildCount() const { return fields_.childCount; }
    // An index not below GetChildCount() stops the process.
    Expression* GetChild(std::size_t index) const { return GetChildren()[index]; }
    Utility::CheckedSpan<Expression*> GetChildren() const {
        return {fields_.children, fields_.childCount};
    }
    int GetArity() const { return IR::GetArity(fields_.kind); }
    Symbol* GetSymbol() const { return fields_.symbol; }
    bool HasIntegerValue() const { return fields_.hasIntegerValue; }
    std::int64_t GetIntegerValue() const {
        return fields_.hasIntegerValue || fields_.kind == Operator::AnnotationPrimitive
                   ? fields_.value.integer
                   : 0;
    }
    bool IsFloatConstant() const { return fields_.hasFloatValue; }
    double GetFloatValue() const { return fields_.hasFloatValue ? fields_.value.floating : 0.0; }
    std::string_view GetStringValue() const {
        return fields_.kind == Operator::String ? Text() : std::string_view();
    }
    Utility::WideStringView GetWideStringValue() const {
        return fields_.kind == Operator::WideString
                   ? Utility::WideStringView(fields_.value.wideText.data,
                                             fields_.value.wideText.size)
                   : Utility::WideStringView();
    }
    Type* GetTypeOperand() const {
        switch (fields_.kind) {
            case Operator::CatchTest:
            case Operator::DynamicCast:
            case Operator::StaticTypeId:
                return fields_.value.typeOperand;
            default:
                return nullptr;
        }
    }
    std::uint64_t GetParameterIndex() const {
        return fields_.kind == Operator::Parameter || fields_.kind == Operator::CalleeParameter
                   ? fields_.value.parameterIndex
                   : 0;
    }
    std::string_view GetName() const {
        return fields_.kind == Operator::UnboundReference ? Text() : std::string_view();
    }
    PrimitiveKind GetPrimitiveKind() const {
        return fields_.kind == Operator::AnnotationPrimitive
                   ? static_cast<PrimitiveKind>(fields_.value.integer)
                   : PrimitiveKind::None;
    }
    CastKind GetCastKind() const { return fields_.castKind; }
    // The value bound to a Symbol occurrence of a temporary; null for none and
    // for every other operator.
    Expression* GetTemporaryValue() const {
        return fields_.kind == Operator::Symbol ? fields_.value.temporaryValue : nullptr;
    }
    bool HasTemporaryValue() const { return GetTemporaryValue() != nullptr; }
    // The expression's place in its manager's creation order (0, 1, ...), for
    // tables indexed by expression: dense within one manager, not unique
    // across managers. kNoOrdinal for an expression made outside a manager or
    // past 2^32 - 1 expressions.
    std::uint32_t GetOrdinal() const { return fields_.ordinal; }
    bool IsNotDefiningOccurrence() const { return fields_.isNotDefiningOccurrence; }

    // Steps through casts (StaticCast..DynamicCast) to the first non-cast.
    const Expression* SkipCasts() const;
    Expression* SkipCasts() { return const_cast<Expression*>(std::as_const(*this).SkipCasts()); }

    // Every field by value (views into the manager's storage).
    ExpressionRecord Record() const;
    // For the ExpressionManager, and for tests that forge damaged expressions.
    Fields& MutableFields() { return fields_; }

private:
    std::string_view Text() const { return {fields_.value.text.data, fields_.value.text.size}; }

    Fields fields_;
};

}  // namespace Qor::IR
