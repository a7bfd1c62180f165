#pragma once

#include <cstdint>

namespace Qor::IR {

// Expression operators. The numbering is part of the stored form.
enum class Operator : std::uint32_t {
    Nop = 0,
    Constant = 1,
    String = 2,
    WideString = 3,
    Field = 4,
    Symbol = 5,
    CurrentException = 6,
    Parameter = 7,
    CalleeParameter = 8,
    InexpressiblePrimitive = 9,
    ReturnValue = 10,
    UnboundReference = 11,
    AnnotationPrimitive = 12,
    StaticTypeId = 13,
    Address = 14,
    Dereference = 15,
    Dot = 16,
    Arrow = 17,
    CatchTest = 18,
    Negate = 19,
    UnaryPlus = 20,
    BitNot = 21,
    Not = 22,
    StaticCast = 23,
    ReinterpretCast = 24,
    ConstCast = 25,
    TypeCast = 26,
    ImplicitCast = 27,
    DynamicCast = 28,
    DynamicTypeId = 29,
    Unary = 30,
    Assign = 31,
    AssignPlus = 32,
    AssignMinus = 33,
    AssignMultiply = 34,
    AssignDivide = 35,
    AssignRemainder = 36,
    AssignAnd = 37,
    AssignOr = 38,
    AssignExclusiveOr = 39,
    AssignLeftShift = 40,
    AssignRightShift = 41,
    DotStar = 42,
    ArrowStar = 43,
    PreIncrement = 44,
    PreDecrement = 45,
    PostIncrement = 46,
    PostDecrement = 47,
    LessThan = 48,
    LessThanOrEquals = 49,
    GreaterThan = 50,
    GreaterThanOrEquals = 51,
    Equals = 52,
    NotEquals = 53,
    Plus = 54,
    Minus = 55,
    Multiply = 56,
    Divide = 57,
    Remainder = 58,
    LeftShift = 59,
    RightShift = 60,
    BitAnd = 61,
    BitOr = 62,
    ExclusiveOr = 63,
    Index = 64,
    And = 65,
    Or = 66,
    Binary = 67,
    Question = 68,
    ArrayInit = 69,
    StructInit = 70,
};

constexpr std::uint32_t kOperatorCount = 71;

// The flavour of a conversion, stored on unary expressions.
enum class CastKind : std::uint32_t {
    None = 0,
    Raw = 1,
    Widen = 2,
    Narrow = 3,
    FloatingPoint = 4,
    Pointer = 5,
};

// Kind of an AnnotationPrimitive; every other expression carries None (3).
enum class PrimitiveKind : std::uint32_t {
    StringLength = 0,
    OldValue = 1,
    PostState = 2,
    None = 3,
};

// "Operator::Dot" for 0..70, null for anything else.
const char* ToString(Operator op);
// 0, 1, 2, 3, or -1 for ArrayInit and StructInit (any number of children); 0 for a
// value outside 0..70.
int GetArity(Operator op);
// The source token ("+", "->", "static_cast<TYPE>()", ...); "{unknown op}" when none.
const char* GetToken(Operator op);

constexpr bool IsCastOperator(Operator op) {
    return op >= Operator::StaticCast && op <= Operator::DynamicCast;
}
constexpr bool IsAssignOperator(Operator op) {
    return op >= Operator::Assign && op <= Operator::AssignRightShift;
}
constexpr bool IsCompoundAssignOperator(Operator op) {
    return op >= Operator::AssignPlus && op <= Operator::AssignRightShift;
}
constexpr bool IsBinaryOperator(Operator op) {
    return op >= Operator::Assign && op <= Operator::Binary;
}

}  // namespace Qor::IR
