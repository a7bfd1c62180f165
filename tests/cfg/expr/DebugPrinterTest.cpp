/*
 * Checks DebugString's text for each expression kind it formats and the internal errors it raises
 * for kinds it does not. Every case builds a fresh tree through the fixture's builders and
 * compares the whole string; children appear inside the parent's parentheses, separated by commas.
 * Failures are recognised by the condition text recorded for the failed internal check.
 */
#include "cfg/expr/DebugPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExpressionFixture.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IR {
namespace {

using DebugPrinterTest = Testing::ExpressionFixture;

TEST_F(DebugPrinterTest, ExpressionToDebugText) {
    using O = Operator;
    // Each call makes a new symbol named "a@4", which the printer shows by name.
    const auto a = [this] { return Sym("a@4"); };
    struct Case {
        const char* expected;
        std::function<Expression*()> build;
    };
    const std::vector<Case> cases = {
        {"CST(5)", [&] { return Const(5); }},
        {"CST(18446744073709551615)", [&] { return Const(-1); }},
        {"CSTF(1.5)", [&] { return em.MakeFloatConstant(1.5); }},
        {"STR(\"a\"b\")", [&] { return em.MakeString("a\"b"); }},
        {"STR(L\"wi\")", [&] { return em.MakeWideString(u"wi"); }},
        {"Operator::Field(\"S::f\".3)", [&] { return em.MakeField(FieldSymbol("S::f", 3)); }},
        {"Operator::Symbol(a@4)", a},
        {"Operator::CurrentException()", [&] { return em.MakeCurrentException(); }},
        {"PRIMOP_INEXPRESSIBLE", [&] { return em.MakeInexpressible(Int()); }},
        {"Operator::Negate(Operator::Symbol(a@4))", [&] { return Un(O::Negate, a()); }},
        {"Operator::ImplicitCast(CST(1))", [&] { return Un(O::ImplicitCast, Const(1)); }},
        {"Operator::Unary(CST(1))", [&] { return Un(O::Unary, Const(1)); }},
        {"Operator::AnnotationPrimitive(CST(1))",
         [&] { return em.MakeAnnotationPrimitive(PrimitiveKind::OldValue, Const(1)); }},
        {"Operator::StaticTypeId(int)", [&] { return em.MakeStaticTypeId(Int()); }},
        {"Operator::Symbol(a@4)", [&] { return em.MakeAddress(Un(O::Dereference, a()), nullptr); }},
        {"Operator::Dereference(Operator::Symbol(a@4))", [&] { return Un(O::Dereference, a()); }},
        {"Operator::Arrow(Operator::Symbol(a@4),S::f)",
         [&] { return em.MakeMemberAccess(O::Arrow, a(), FieldSymbol("S::f"), Int()); }},
        {"Operator::CatchTest(Operator::Symbol(a@4),<NULL>)",
         [&] { return em.MakeCatchTest(a(), nullptr); }},
        {"Operator::DynamicCast(CST(0),int)", [&] { return em.MakeDynamicCast(Const(0), Int()); }},
        {"Operator::Plus(Operator::Symbol(a@4),CST(1))",
         [&] { return Bin(O::Plus, a(), Const(1)); }},
        {"Operator::Question({CST(1), CST(2), CST(3)})",
         [&] { return em.MakeQuestion(Const(1), Const(2), Const(3)); }},
        {"Operator::ArrayInit({})", [&] { return em.MakeArrayInit({}, nullptr); }},
    };
    for (const Case& c : cases) {
        // Constants print as unsigned 64-bit, so -1 gives 2^64-1; wide strings take an L prefix; a
        // field shows its quoted name and its index after a dot; the address of a dereference
        // prints as the bare operand; and a null type operand prints as <NULL>.
        EXPECT_EQ(DebugString(c.build()), c.expected);
    }
    // A null expression prints as <NULL> rather than failing.
    EXPECT_EQ(DebugString(nullptr), "<NULL>");
}

TEST_F(DebugPrinterTest, KindsWithoutADebugFormAreInternalErrors) {
    // Clears the recorded assertion, expects DebugString to throw and returns the condition of the
    // check that failed.
    const auto errorOf = [](const Expression* e) {
        Utility::ClearLastAssertion();
        EXPECT_THROW(DebugString(e), Utility::RukException);
        return Utility::LastAssertion().condition;
    };
    const std::string notImplemented = "!\"expression Operator not implemented\"";
    // Nop fails a different check from the other kinds without a debug form.
    EXPECT_EQ(errorOf(em.MakeNop()), "!\"Not handled\"");
    EXPECT_EQ(errorOf(em.MakeParameter(1, Int())), notImplemented);
    EXPECT_EQ(errorOf(em.MakeCalleeParameter(0, Int())), notImplemented);
    EXPECT_EQ(errorOf(em.MakeReturnValue(Int())), notImplemented);
    EXPECT_EQ(errorOf(em.MakeUnboundReference("u", Int())), notImplemented);
    // The failure is raised even when such a kind sits under a printable parent.
    EXPECT_EQ(errorOf(Bin(Operator::Plus, Const(1), em.MakeReturnValue(Int()))), notImplemented);
    Expression* unknown = Const(1);
    // Forcing a kind value the printer has no case for gives the same not-implemented failure.
    unknown->MutableFields().kind = static_cast<Operator>(71);
    EXPECT_EQ(errorOf(unknown), notImplemented);
}

}  // namespace
}  // namespace Qor::IR
