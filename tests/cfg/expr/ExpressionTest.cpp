/*
 * Exercises the Expression node API through the fixture's expression manager `em`: children and
 * arity of an empty array initialiser, how far SkipCasts walks, whether equal constants share a
 * node, the default cast and primitive kinds, and that reading past the last child ends the
 * process.
 */
#include "cfg/expr/Expression.h"

#include <gtest/gtest.h>

#include "ExpressionFixture.h"

namespace Qor::IR {
namespace {

using ExpressionTest = Testing::ExpressionFixture;

TEST_F(ExpressionTest, EmptyArrayInitHasNoChildrenAndAnyArity) {
    Expression* init = em.MakeArrayInit({}, nullptr);
    EXPECT_EQ(init->GetChildCount(), 0u);
    EXPECT_TRUE(init->GetChildren().empty());
    // -1 is the arity reported for an initialiser that may hold any number of elements.
    EXPECT_EQ(init->GetArity(), -1);
}

TEST_F(ExpressionTest, SkipCastsStepsThroughCastsOnly) {
    Expression* x = Sym("x");
    Expression* inner = Un(Operator::StaticCast, x);
    // Both nested casts are stepped through, leaving the bare symbol beneath them.
    EXPECT_EQ(Un(Operator::ImplicitCast, inner)->SkipCasts(), x);
    Expression* address = Un(Operator::Address, inner);
    // A non-cast node stops the walk at itself even with a cast underneath.
    EXPECT_EQ(address->SkipCasts(), address);
    EXPECT_EQ(x->SkipCasts(), x);
    // DynamicTypeId and Unary lie just past the casts and are not skipped.
    Expression* typeId = Un(Operator::DynamicTypeId, x);
    EXPECT_EQ(Un(Operator::DynamicCast, typeId)->SkipCasts(), typeId);
    Expression* unary = Un(Operator::Unary, x);
    EXPECT_EQ(unary->SkipCasts(), unary);
}

TEST_F(ExpressionTest, ConstantsAreNeverShared) {
    Expression* a = Const(7);
    Expression* b = Const(7);
    // Two builds of the same value give distinct nodes, so pointer equality cannot stand in for
    // value equality.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->HasIntegerValue());
    EXPECT_FALSE(a->IsFloatConstant());
    EXPECT_EQ(a->GetIntegerValue(), 7);
    EXPECT_EQ(a->GetType(), Int());

    Expression* f = em.MakeFloatConstant(2.5);
    // Unlike the integer constant, which gets int, a float constant built without a type reports a
    // null type.
    EXPECT_EQ(f->GetType(), nullptr);
    EXPECT_FALSE(f->HasIntegerValue());
    EXPECT_TRUE(f->IsFloatConstant());
    EXPECT_EQ(f->GetFloatValue(), 2.5);
}

TEST_F(ExpressionTest, CastAndPrimitiveKindsKeepTheirBuiltValuesOutsideTheirBuilders) {
    Expression* a = Sym("a");
    // None of these kinds comes from the cast or annotation builders, so each keeps the None
    // defaults.
    for (Expression* e : {a, Const(1), Bin(Operator::Plus, a, a), em.MakeString("s"),
                          em.MakeMemberAccess(Operator::Dot, a, FieldSymbol("f"), Int()),
                          em.MakeDynamicCast(a, Int()), em.MakeCatchTest(a, Int())}) {
        EXPECT_EQ(e->GetCastKind(), CastKind::None) << ToString(e->GetKind());
        EXPECT_EQ(e->GetPrimitiveKind(), PrimitiveKind::None) << ToString(e->GetKind());
        EXPECT_FALSE(e->HasTemporaryValue());
        EXPECT_FALSE(e->IsNotDefiningOccurrence());
    }
    EXPECT_EQ(em.MakeUnary(Operator::StaticCast, a, Int(), CastKind::Narrow)->GetCastKind(),
              CastKind::Narrow);
    Expression* old = em.MakeAnnotationPrimitive(PrimitiveKind::OldValue, a);
    EXPECT_EQ(old->GetPrimitiveKind(), PrimitiveKind::OldValue);
    // The annotation primitive answers GetIntegerValue with 1 and carries no type.
    EXPECT_EQ(old->GetIntegerValue(), 1);
    EXPECT_EQ(old->GetType(), nullptr);
}

TEST_F(ExpressionTest, ChildIndexPastTheEndStopsTheProcess) {
    Expression* e = Un(Operator::Negate, Sym("a"));
    // The empty pattern matches any output, so only the death is checked; a negation has just
    // child 0.
    EXPECT_DEATH(e->GetChild(1), "");
}

}  // namespace
}  // namespace Qor::IR
