/*
 * Checks the Operator lookup functions by walking every value below kOperatorCount. ToString
 * returns the enumerator's spelling, or null outside the table. GetArity and the Is...Operator
 * predicates follow contiguous ranges of numeric values, and GetToken gives a source token or
 * {unknown op}.
 */
#include "cfg/expr/Operator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Qor::IR {
namespace {

// Lets the tests probe raw values, including ones past the last enumerator.
Operator Op(std::uint32_t value) {
    return static_cast<Operator>(value);
}

TEST(OperatorTest, NamesAreTheEnumerationSpellingAndNullOutsideTheTable) {
    EXPECT_STREQ(ToString(Operator::Nop), "Operator::Nop");
    EXPECT_STREQ(ToString(Operator::Dot), "Operator::Dot");
    EXPECT_STREQ(ToString(Operator::Binary), "Operator::Binary");
    EXPECT_STREQ(ToString(Operator::StructInit), "Operator::StructInit");
    EXPECT_EQ(ToString(Op(71)), nullptr);
    EXPECT_EQ(ToString(Op(0xFFFFFFFF)), nullptr);

    std::set<std::string> names;
    for (std::uint32_t v = 0; v < kOperatorCount; ++v) {
        ASSERT_NE(ToString(Op(v)), nullptr) << v;
        names.insert(ToString(Op(v)));
    }
    // 71 distinct names over the loop means no two values share a spelling.
    EXPECT_EQ(names.size(), 71u);
}

TEST(OperatorTest, AritiesFollowTheValueGroups) {
    for (std::uint32_t v = 0; v < kOperatorCount; ++v) {
        const Operator op = Op(v);
        int expected;
        // Groups: 0-11 and 13 take no operand, 12 and 14-30 one, 31-67 two, 68 three, and every
        // later value -1, any count.
        if (v <= 11 || v == 13) {
            expected = 0;
        } else if (v <= 30) {
            expected = 1;
        } else if (v <= 67) {
            expected = 2;
        } else if (v == 68) {
            expected = 3;
        } else {
            expected = -1;
        }
        EXPECT_EQ(GetArity(op), expected) << ToString(op);
        EXPECT_EQ(IsBinaryOperator(op), v >= 31 && v <= 67) << ToString(op);
        EXPECT_EQ(IsCastOperator(op), v >= 23 && v <= 28) << ToString(op);
        EXPECT_EQ(IsAssignOperator(op), v >= 31 && v <= 41) << ToString(op);
    }
    // Increments and decrements are counted as binary; the printer tests give them a constant 1 as
    // second operand.
    EXPECT_EQ(GetArity(Operator::Unary), 1);
    EXPECT_EQ(GetArity(Operator::PostDecrement), 2);
    // Outside the table, GetArity yields 0 rather than -1.
    EXPECT_EQ(GetArity(Op(71)), 0);
}

TEST(OperatorTest, TokensAndTheMissingToken) {
    EXPECT_STREQ(GetToken(Operator::Address), "&");
    EXPECT_STREQ(GetToken(Operator::Arrow), "->");
    EXPECT_STREQ(GetToken(Operator::StaticCast), "static_cast<TYPE>()");
    // Cast tokens hold a TYPE placeholder; the source printer tests show the type name in its
    // place.
    EXPECT_STREQ(GetToken(Operator::ImplicitCast), "(<TYPE>)");
    EXPECT_STREQ(GetToken(Operator::AssignOr), "|=");
    EXPECT_STREQ(GetToken(Operator::AssignRightShift), ">>=");
    EXPECT_STREQ(GetToken(Operator::ArrowStar), "->*");
    EXPECT_STREQ(GetToken(Operator::NotEquals), "!=");
    EXPECT_STREQ(GetToken(Operator::ExclusiveOr), "^");
    EXPECT_STREQ(GetToken(Operator::Or), "||");
    // Named operators without a token and a value past the table all fall back to the same text.
    for (Operator op :
         {Operator::Constant, Operator::CatchTest, Operator::Unary, Operator::PreIncrement,
          Operator::Index, Operator::Binary, Operator::Question, Operator::StructInit, Op(71)}) {
        EXPECT_STREQ(GetToken(op), "{unknown op}") << static_cast<std::uint32_t>(op);
    }
}

}  // namespace
}  // namespace Qor::IR
