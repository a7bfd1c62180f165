/*
 * Tests the source printer: Print renders an expression tree as C++-like text under a flags word,
 * and FormatInteger, PrintSymbolName and PrintFieldName cover the pieces it uses. Most cases sit
 * in one table of expected text, flags and a builder lambda, so each tree is built from the
 * fixture's manager only when the loop reaches its row. In these cases flag 1 gives plain output,
 * 2 adds a second base for integers, 4 quotes characters, 8 spells bools, 16 adds a struct type
 * comment and 32 stops string truncation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExpressionFixture.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IR {
namespace {

class SourcePrinterTest : public Testing::ExpressionFixture {
protected:
    // Member access with an int result; the field symbol is looked up or made by the fixture under
    // the given name.
    Expression* Member(Operator op, Expression* object, std::string_view field) {
        return em.MakeMemberAccess(op, object, FieldSymbol(field), Int());
    }
    // A plain pointer kind, as opposed to the Reference kind used for r below.
    Type* Pointer(Type* to) { return types.MakePointer(TypeKind::Pointer, to); }
};

// One table row: expected text, the flags passed to Print, and a builder run only inside the loop.
struct PrintCase {
    std::string expected;
    std::uint32_t flags;
    std::function<Expression*()> build;
};

// Flag 4 quotes char and wchar_t constants and escapes a backslash, but a double quote and 127
// stay numeric. Flag 8 spells bool 0 and 1 as false and true but prints 2 as 2. Flag 1 prints both
// as numbers.
TEST_F(SourcePrinterTest, ExpressionToText) {
    const auto a = [this] { return Sym("a"); };
    const auto b = [this] { return Sym("b"); };
    const auto c = [this] { return Sym("c"); };
    const auto p = [this] { return Sym("p", Pointer(Int())); };
    // Because arr is an array of ten ints, indexing its address prints as arr[3], while the same
    // on a prints (& a)[3].
    const auto arr = [this] { return Sym("arr", types.MakeArray(Int(), 10)); };
    using O = Operator;
    // Thirty characters: under flag 1 a string longer than 21 characters is cut to 21 followed by
    // ..., flag 32 prints it whole, and exactly 21 characters are not cut. Tab and other bytes
    // print as two-digit \x escapes, quote and backslash get a backslash, and wide strings take an
    // L prefix and four-digit escapes.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";

    // The rows pin the printer's parentheses: a child at the same level is wrapped, as in (a + b)
    // + c, and so is an additive operand of a shift, while a shift under < or a product under + is
    // not. Unary operators print with a space and wrap any compound operand, and PostDecrement
    // leaves a + b unwrapped. A Dot on a dereference prints as ->, and an & and * pair cancels.
    // Casts fill TYPE with the type name, or {unknown} when it is null. Implicit and type casts
    // wrap member accesses and compound operands but not another cast.
    const std::vector<PrintCase> cases = {
        // Parenthesisation and precedence.
        {"a + (b << 2)", 1, [&] { return Bin(O::Plus, a(), Bin(O::LeftShift, b(), Const(2))); }},
        {"(a + b) * c", 1, [&] { return Bin(O::Multiply, Bin(O::Plus, a(), b()), c()); }},
        {"a * b + c", 1, [&] { return Bin(O::Plus, Bin(O::Multiply, a(), b()), c()); }},
        {"(a + b) + c", 1, [&] { return Bin(O::Plus, Bin(O::Plus, a(), b()), c()); }},
        {"(a - b) >> c", 1, [&] { return Bin(O::RightShift, Bin(O::Minus, a(), b()), c()); }},
        {"(a << b) >> c", 1, [&] { return Bin(O::RightShift, Bin(O::LeftShift, a(), b()), c()); }},
        {"a << b < c", 1, [&] { return Bin(O::LessThan, Bin(O::LeftShift, a(), b()), c()); }},
        {"a = b + c", 1, [&] { return Bin(O::Assign, a(), Bin(O::Plus, b(), c())); }},
        {"a && (b || c)", 1, [&] { return Bin(O::And, a(), Bin(O::Or, b(), c())); }},
        {"a ? b + 1 : (b ? c : a)", 1,
         [&] {
             // The nested conditional in the else position is wrapped, while b + 1 in the then
             // position is not.
             return em.MakeQuestion(a(), Bin(O::Plus, b(), Const(1)),
                                    em.MakeQuestion(b(), c(), a()));
         }},
        {"- a", 1, [&] { return Un(O::Negate, a()); }},
        {"! (a == b)", 1, [&] { return Un(O::Not, Bin(O::Equals, a(), b())); }},
        {"- (- a)", 1, [&] { return Un(O::Negate, Un(O::Negate, a())); }},
        {"{unknown op} a", 1, [&] { return em.MakeCatchTest(a(), Int()); }},
        {"a ->* b", 1, [&] { return Bin(O::ArrowStar, a(), b()); }},
        {"a {unknown op} b", 1, [&] { return Bin(O::Binary, a(), b()); }},
        {"++ a", 1, [&] { return Bin(O::PreIncrement, a(), Const(1)); }},
        {"a + b --", 1, [&] { return Bin(O::PostDecrement, Bin(O::Plus, a(), b()), Const(1)); }},
        // Member access.
        {"p->f", 1, [&] { return Member(O::Dot, Un(O::Dereference, p()), "S::f"); }},
        {"(p + 1)->f", 1,
         [&] { return Member(O::Dot, Un(O::Dereference, Bin(O::Plus, p(), Const(1))), "f"); }},
        {"p->f", 1,
         [&] { return Member(O::Arrow, Un(O::Address, Un(O::Dereference, p())), "S::f"); }},
        {"a.f.g", 1, [&] { return Member(O::Dot, Member(O::Dot, a(), "f"), "S::g"); }},
        {"p->f", 1, [&] { return Member(O::Arrow, p(), "f"); }},
        {"(a[1]).f", 1, [&] { return Member(O::Dot, em.MakeIndex(a(), Const(1), Int()), "f"); }},
        // Address and dereference.
        {"arr[3]", 1,
         [&] { return em.MakeIndex(em.MakeAddress(arr(), nullptr), Const(3), Int()); }},
        {"(& a)[3]", 1,
         [&] { return em.MakeIndex(em.MakeAddress(a(), nullptr), Const(3), Int()); }},
        {"(p + 1)[a + b]", 1,
         [&] { return em.MakeIndex(Bin(O::Plus, p(), Const(1)), Bin(O::Plus, a(), b()), Int()); }},
        {"p", 1, [&] { return em.MakeAddress(Un(O::Dereference, p()), nullptr); }},
        {"a + b", 1,
         [&] { return Un(O::Dereference, em.MakeAddress(Bin(O::Plus, a(), b()), nullptr)); }},
        {"* p", 1, [&] { return Un(O::Dereference, p()); }},
        {"& a", 1, [&] { return em.MakeAddress(a(), nullptr); }},
        {"r", 1,
         [&] {
             // The address of a reference-typed symbol prints as the bare name.
             return em.MakeAddress(Sym("r", types.MakePointer(TypeKind::Reference, Int())),
                                   nullptr);
         }},
        // Casts.
        {"static_cast<int>(a + b)", 1, [&] { return Un(O::StaticCast, Bin(O::Plus, a(), b())); }},
        {"static_cast<int *>(p)", 1, [&] { return Un(O::StaticCast, p(), Pointer(Int())); }},
        {"reinterpret_cast<long>(p)", 1,
         [&] { return Un(O::ReinterpretCast, p(), types.GetLong()); }},
        {"dynamic_cast<long>(p)", 1, [&] { return em.MakeDynamicCast(p(), types.GetLong()); }},
        {"(int)static_cast<{unknown}>(a)", 1,
         [&] { return Un(O::ImplicitCast, em.MakeUnary(O::StaticCast, a(), nullptr)); }},
        {"(int)(a + b)", 1, [&] { return Un(O::ImplicitCast, Bin(O::Plus, a(), b())); }},
        {"(int)(a.f)", 1, [&] { return Un(O::TypeCast, Member(O::Dot, a(), "f")); }},
        {"(int)static_cast<int>(a)", 1,
         [&] { return Un(O::ImplicitCast, Un(O::StaticCast, a())); }},
        {"(int)(- a)", 1, [&] { return Un(O::TypeCast, Un(O::Negate, a())); }},
        // Number style 1 under BitNot and the mask operators.
        {"~ 0x64 /*100*/", 2, [&] { return Un(O::BitNot, Const(100)); }},
        {"a & 0x64 /*100*/", 2, [&] { return Bin(O::BitAnd, a(), Const(100)); }},
        {"100 /*0x64*/ + a", 2, [&] { return Bin(O::Plus, Const(100), a()); }},
        {"a | b + 100 /*0x64*/", 2,
         [&] { return Bin(O::BitOr, a(), Bin(O::Plus, b(), Const(100))); }},
        // Integer constants with flag 2, a 4-byte signed int.
        {"0x10 /*16*/", 2, [&] { return Const(16); }},
        {"100 /*0x64*/", 2, [&] { return Const(100); }},
        {"65535 /*0xFFFF*/", 2, [&] { return Const(65535); }},
        {"0xF000 /*61440*/", 2, [&] { return Const(61440); }},
        {"-1", 2, [&] { return Const(-1); }},
        {"-256 /*0xFFFFFF00*/", 2, [&] { return Const(-256); }},
        {"-256", 2, [&] { return Const(-256, types.GetShort()); }},
        {"9", 2, [&] { return Const(9); }},
        {"0x100 /*256*/", 2, [&] { return Const(256); }},
        {"0xFFFFFFFFFFFFFFFF /*18446744073709551615*/", 2,
         [&] { return Const(-1, types.GetUnsignedInt64()); }},
        {"61440", 1, [&] { return Const(61440); }},
        {"-256", 0, [&] { return Const(-256); }},
        // Character and bool constants.
        {"'A'", 4, [&] { return Const('A', types.GetChar()); }},
        {"L'A'", 4, [&] { return Const('A', types.GetWchar()); }},
        {"'\\\\'", 4, [&] { return Const('\\', types.GetChar()); }},
        {"34", 4, [&] { return Const('"', types.GetChar()); }},
        {"65", 1, [&] { return Const('A', types.GetChar()); }},
        {"127", 4, [&] { return Const(127, types.GetChar()); }},
        {"true", 8, [&] { return Const(1, types.GetBool()); }},
        {"false", 8, [&] { return Const(0, types.GetBool()); }},
        {"2", 8, [&] { return Const(2, types.GetBool()); }},
        {"1", 1, [&] { return Const(1, types.GetBool()); }},
        {"1.5", 1, [&] { return em.MakeFloatConstant(1.5); }},
        {"1e+20", 1, [&] { return em.MakeFloatConstant(1e20); }},
        // String literals.
        {"\"" + thirty.substr(0, 21) + "...\"", 1, [&] { return em.MakeString(thirty); }},
        {"\"" + thirty + "\"", 32, [&] { return em.MakeString(thirty); }},
        {"\"" + thirty.substr(0, 21) + "\"", 1,
         [&] { return em.MakeString(thirty.substr(0, 21)); }},
        {"\"a\\x09b\"", 1, [&] { return em.MakeString("a\tb"); }},
        {"\"q\\\"\\\\\\xe9\\x00\"", 1,
         [&] { return em.MakeString(std::string("q\"\\\xe9\0", 5)); }},
        {"L\"w\\x00e9\\\"\"", 1, [&] { return em.MakeWideString(u"w\u00e9\""); }},
        {"\"\"", 1, [&] { return em.MakeString(""); }},
        // Leaves and the operators printed by name.
        {"a", 1, a},
        {"return", 1, [&] { return em.MakeCalleeParameter(0, Int()); }},
        {"{parameter 2}", 1, [&] { return em.MakeCalleeParameter(2, Int()); }},
        {"PRIMOP_INEXPRESSIBLE", 1, [&] { return em.MakeInexpressible(Int()); }},
        {"current exception", 1, [&] { return em.MakeCurrentException(); }},
        {"Operator::Parameter()", 1, [&] { return em.MakeParameter(1, Int()); }},
        {"Operator::Field()", 1, [&] { return em.MakeField(FieldSymbol("f")); }},
        {"Operator::StaticTypeId()", 1, [&] { return em.MakeStaticTypeId(Int()); }},
        {"Operator::Nop()", 1, [&] { return em.MakeNop(); }},
        {"_Old_(a)", 1, [&] { return em.MakeAnnotationPrimitive(PrimitiveKind::OldValue, a()); }},
        {"_String_length_((a + b))", 1,
         [&] {
             // A compound operand gets its own parentheses inside the primitive's call
             // parentheses.
             return em.MakeAnnotationPrimitive(PrimitiveKind::StringLength, Bin(O::Plus, a(), b()));
         }},
        {"post(a)", 1, [&] { return em.MakeAnnotationPrimitive(PrimitiveKind::PostState, a()); }},
        {"PRIMOP_UNKNOWN(a)", 1,
         [&] { return em.MakeAnnotationPrimitive(PrimitiveKind::None, a()); }},
        // Initialisers.
        {"{}", 1, [&] { return em.MakeArrayInit({}, nullptr); }},
        {"{1, a + b, {2}}", 1,
         [&] {
             // A struct initialiser nested in an array initialiser prints as braces, like the
             // array one.
             Expression* inner[] = {Const(2)};
             Expression* outer[] = {Const(1), Bin(O::Plus, a(), b()),
                                    em.MakeStructInit(inner, nullptr)};
             return em.MakeArrayInit(outer, nullptr);
         }},
        {"/*P*/{1}", 16,
         [&] {
             Expression* elements[] = {Const(1)};
             // Under flag 16 the struct type name goes in a comment before the braces.
             return em.MakeStructInit(elements, types.MakeCSU(TypeKind::Struct, "P"));
         }},
    };
    // Streaming the flags on failure helps tell apart rows that share expected text, such as the
    // three p->f rows.
    for (const PrintCase& c : cases) {
        Expression* e = c.build();
        EXPECT_EQ(Print(e, c.flags), c.expected) << "flags " << c.flags;
    }
    // A null expression prints a fixed placeholder instead of failing.
    EXPECT_EQ(Print(nullptr), "{NULL}");
}

// FormatInteger takes value, type, flags and style. With flags 2 the value appears in one base and
// is repeated in the other as a comment, and style 1 puts hexadecimal first where style 0 would
// not, as 100 shows. 16 and 61440 are hex-first in both styles, while 5 and -1 print bare. A
// negative value keeps decimal first, with its 32-bit two's-complement pattern in the comment.
TEST_F(SourcePrinterTest, FormatIntegerFiguresAndStyles) {
    struct Figure {
        std::int64_t value;
        const char* style0;
        const char* style1;
    };
    const Figure figures[] = {
        {16, "0x10 /*16*/", "0x10 /*16*/"},
        {100, "100 /*0x64*/", "0x64 /*100*/"},
        {65535, "65535 /*0xFFFF*/", "0xFFFF /*65535*/"},
        {61440, "0xF000 /*61440*/", "0xF000 /*61440*/"},
        {-1, "-1", "-1"},
        {-256, "-256 /*0xFFFFFF00*/", "-256 /*0xFFFFFF00*/"},
        {5, "5", "5"},
    };
    for (const Figure& f : figures) {
        EXPECT_EQ(FormatInteger(f.value, Int(), 2, 0), f.style0) << f.value;
        EXPECT_EQ(FormatInteger(f.value, Int(), 2, 1), f.style1) << f.value;
        // With flags 0 the style makes no difference and plain decimal comes out.
        EXPECT_EQ(FormatInteger(f.value, Int(), 0, 1), std::to_string(f.value));
    }
    // A null type drops the second base even with flags 2.
    EXPECT_EQ(FormatInteger(-1000, nullptr, 2, 0), "-1000");
    // An unsigned 64-bit type prints -1 as its largest value.
    EXPECT_EQ(FormatInteger(-1, types.GetUnsignedInt64(), 0, 0), "18446744073709551615");
    Type* constInt = types.MakeModified(Int(), true, false);
    // A const-qualified int formats like a plain int, including the 32-bit pattern of -256.
    EXPECT_EQ(FormatInteger(-256, constInt, 2, 0), "-256 /*0xFFFFFF00*/");
}

TEST_F(SourcePrinterTest, SymbolAndFieldNames) {
    EXPECT_EQ(PrintSymbolName(nullptr), "{NULLSYMBOL}");
    // Symbol names drop the @ suffix.
    EXPECT_EQ(PrintSymbolName(Variable("i@3", Int())), "i");
    EXPECT_EQ(PrintFieldName(nullptr), "{NULLFIELD}");
    // Field names keep only the part after the last ::, but a name ending in :: is kept whole,
    // also inside a member access.
    EXPECT_EQ(PrintFieldName(FieldSymbol("Outer::Inner::f")), "f");
    EXPECT_EQ(PrintFieldName(FieldSymbol("g")), "g");
    EXPECT_EQ(PrintFieldName(FieldSymbol("S::")), "S::");
    EXPECT_EQ(Print(em.MakeMemberAccess(Operator::Dot, Sym("s"), FieldSymbol("T::"), Int())),
              "s.T::");
}

}  // namespace
}  // namespace Qor::IR
