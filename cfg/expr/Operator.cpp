/*
 * Maps each expression operator to a name, an arity and a source token through one constant table
 * indexed by the operator's numeric value. ToString, GetArity and GetToken all check the index
 * with InTable first. A value past the table therefore gets the same fallbacks from each: no name,
 * arity 0, or the text "{unknown op}".
 */
#include "cfg/expr/Operator.h"

#include <array>
#include <cstdint>

namespace Qor::IR {

namespace {

// One row per operator. The token is the operator's source spelling, and some rows share one:
// Minus and Negate both give "-", and BitAnd and Address both give "&".
struct OperatorInfo {
    const char* name;
    std::int8_t arity;  // -1: any number of children
    const char* token;  // null when the operator has no source token
};

// Indexed by the operator's value; the order is the stored numbering.
constexpr std::array<OperatorInfo, kOperatorCount> kOperators = {{
    {"Operator::Nop", 0, nullptr},
    {"Operator::Constant", 0, nullptr},
    {"Operator::String", 0, nullptr},
    {"Operator::WideString", 0, nullptr},
    {"Operator::Field", 0, nullptr},
    {"Operator::Symbol", 0, nullptr},
    {"Operator::CurrentException", 0, nullptr},
    {"Operator::Parameter", 0, nullptr},
    {"Operator::CalleeParameter", 0, nullptr},
    {"Operator::InexpressiblePrimitive", 0, nullptr},
    {"Operator::ReturnValue", 0, nullptr},
    {"Operator::UnboundReference", 0, nullptr},
    {"Operator::AnnotationPrimitive", 1, nullptr},
    {"Operator::StaticTypeId", 0, nullptr},
    {"Operator::Address", 1, "&"},
    {"Operator::Dereference", 1, "*"},
    {"Operator::Dot", 1, "."},
    {"Operator::Arrow", 1, "->"},
    {"Operator::CatchTest", 1, nullptr},
    {"Operator::Negate", 1, "-"},
    {"Operator::UnaryPlus", 1, "+"},
    {"Operator::BitNot", 1, "~"},
    {"Operator::Not", 1, "!"},
    {"Operator::StaticCast", 1, "static_cast<TYPE>()"},
    {"Operator::ReinterpretCast", 1, "reinterpret_cast<TYPE>()"},
    {"Operator::ConstCast", 1, "const_cast<TYPE>()"},
    {"Operator::TypeCast", 1, "(<TYPE>)"},
    {"Operator::ImplicitCast", 1, "(<TYPE>)"},
    {"Operator::DynamicCast", 1, "dynamic_cast<TYPE>()"},
    {"Operator::DynamicTypeId", 1, nullptr},
    {"Operator::Unary", 1, nullptr},
    {"Operator::Assign", 2, "="},
    {"Operator::AssignPlus", 2, "+="},
    {"Operator::AssignMinus", 2, "-="},
    {"Operator::AssignMultiply", 2, "*="},
    {"Operator::AssignDivide", 2, "/="},
    {"Operator::AssignRemainder", 2, "%="},
    {"Operator::AssignAnd", 2, "&="},
    {"Operator::AssignOr", 2, "|="},
    {"Operator::AssignExclusiveOr", 2, "^="},
    {"Operator::AssignLeftShift", 2, "<<="},
    {"Operator::AssignRightShift", 2, ">>="},
    {"Operator::DotStar", 2, ".*"},
    {"Operator::ArrowStar", 2, "->*"},
    {"Operator::PreIncrement", 2, nullptr},
    {"Operator::PreDecrement", 2, nullptr},
    {"Operator::PostIncrement", 2, nullptr},
    {"Operator::PostDecrement", 2, nullptr},
    {"Operator::LessThan", 2, "<"},
    {"Operator::LessThanOrEquals", 2, "<="},
    {"Operator::GreaterThan", 2, ">"},
    {"Operator::GreaterThanOrEquals", 2, ">="},
    {"Operator::Equals", 2, "=="},
    {"Operator::NotEquals", 2, "!="},
    {"Operator::Plus", 2, "+"},
    {"Operator::Minus", 2, "-"},
    {"Operator::Multiply", 2, "*"},
    {"Operator::Divide", 2, "/"},
    {"Operator::Remainder", 2, "%"},
    {"Operator::LeftShift", 2, "<<"},
    {"Operator::RightShift", 2, ">>"},
    {"Operator::BitAnd", 2, "&"},
    {"Operator::BitOr", 2, "|"},
    {"Operator::ExclusiveOr", 2, "^"},
    {"Operator::Index", 2, nullptr},
    {"Operator::And", 2, "&&"},
    {"Operator::Or", 2, "||"},
    {"Operator::Binary", 2, nullptr},
    {"Operator::Question", 3, nullptr},
    {"Operator::ArrayInit", -1, nullptr},
    {"Operator::StructInit", -1, nullptr},
}};

// The enum is unsigned, so this one comparison rejects every value cast in from outside the
// enumerators, e.g. Operator(71) or Operator(0xFFFFFFFF).
constexpr bool InTable(Operator op) {
    return static_cast<std::uint32_t>(op) < kOperatorCount;
}

}  // namespace

const char* ToString(Operator op) {
    // Returns null for an out-of-range value, so callers must check the result before writing it
    // out.
    return InTable(op) ? kOperators[static_cast<std::uint32_t>(op)].name : nullptr;
}

int GetArity(Operator op) {
    // Question gives 3 and StructInit gives -1. An out-of-range value gives 0, the same as a leaf
    // such as Constant, so a result of 0 does not prove the operator is known.
    return InTable(op) ? kOperators[static_cast<std::uint32_t>(op)].arity : 0;
}

const char* GetToken(Operator op) {
    // Two cases reach the fallback: an out-of-range value, and a known operator whose row has no
    // token. For example, Plus gives "+" but Index gives "{unknown op}". The result is never null.
    const char* token = InTable(op) ? kOperators[static_cast<std::uint32_t>(op)].token : nullptr;
    return token != nullptr ? token : "{unknown op}";
}

}  // namespace Qor::IR
