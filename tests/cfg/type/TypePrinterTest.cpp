/*
 * Tests the two printers of types. ToDebugString gives a nested prefix form such as ptr(int),
 * which is also the display name of unnamed types. ToDeclarationString writes a C declaration
 * around a given declarator. Tables pair each type with its expected text. One test corrupts
 * records to reach the fallback output, and one checks that a pointer chain 100000 levels deep
 * prints and compares at full depth.
 */
#include <gtest/gtest.h>

#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"
#include "tests/cfg/type/TypeFixture.h"

namespace Qor::IR {
namespace {

class TypePrinterTest : public Testing::TypeFixture {};

TEST_F(TypePrinterTest, DebugStrings) {
    Type* a = Class("A");
    Type* s = Struct("S");
    // In the debug form a method lists its return type, then the this parameter after a second
    // semicolon, then the rest. A function lists only its return type and parameters. Arrays show
    // the count before the element type, member pointers show only their size, and null prints as
    // <NULL>, even when nested.
    struct {
        const Type* type;
        const char* text;
    } rows[] = {
        {nullptr, "<NULL>"},
        {Int(), "int"},
        {tm().GetUnsignedInt128(), "unsigned __int128"},
        {Ptr(Int()), "ptr(int)"},
        {Ref(Ptr(tm().GetChar())), "ref(ptr(char))"},
        {Method(tm().GetVoid(), {Ptr(a), Int(), Int()}), "method(void; ptr(class A); int, int)"},
        {Method(tm().GetVoid(), {Ptr(a)}), "method(void; ptr(class A))"},
        {Function(Int(), {Int(), tm().GetDouble()}), "function(int; int, double)"},
        {Function(Int(), {}), "function(int; )"},
        {a, "class A"},
        {s, "struct S"},
        {tm().MakeCSU(TypeKind::Union, "U"), "union U"},
        {tm().MakeCSU(TypeKind::Interface, "I"), "interface I"},
        {tm().MakeEnum("enum E", Int()), "enum E"},
        {Array(Int(), 10), "array(10,int)"},
        {Array(Array(s, 2), 0), "array(0,array(2,struct S))"},
        {tm().MakeMemberPointer(TypeKind::PointerToDataMember, 8), "pdm(8)"},
        {tm().MakeMemberPointer(TypeKind::PointerToMemberFunction, 16), "pmf(16)"},
        {Const(Int()), "mod_const(int)"},
        {Volatile(Int()), "mod_volatile(int)"},
        {tm().MakeModified(Ptr(Int()), true, true), "mod_const_volatile(ptr(int))"},
        {Alias("size_t", tm().GetUnsignedInt64()), "alias(size_t, unsigned __int64)"},
        {Ptr(nullptr), "ptr(<NULL>)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ToDebugString(row.type), row.text);
        // Unnamed types carry their debug form as display name.
        if (row.type != nullptr && row.type->GetSymbol() == nullptr) {
            EXPECT_EQ(row.type->GetName(), row.text);
        }
    }
}

TEST_F(TypePrinterTest, DebugStringOfUnknownKindOrNamelessBuiltin) {
    Type* p = Ptr(Int());
    Type* weird = Ptr(p);
    // Forcing an unrecognized kind value into the inner pointer makes that level print as <mystery
    // type>, while the outer pointer still prints normally; the kind is put back afterwards.
    p->MutableRecord().kind = static_cast<TypeKind>(20);
    EXPECT_EQ(ToDebugString(weird), "ptr(<mystery type>)");
    p->MutableRecord().kind = TypeKind::Pointer;

    Type* nameless = tm().MakeBuiltin("nameless", 4, TypeKind::Int, false);
    // A builtin whose name symbol is removed has no name to print and gets the same fallback.
    nameless->MutableRecord().nameSymbol = nullptr;
    EXPECT_EQ(ToDebugString(nameless), "<mystery type>");
}

TEST_F(TypePrinterTest, DeclarationStrings) {
    Type* ci = Const(Int());
    Type* t = Alias("T", Int());
    Type* s = Struct("S");
    // Modifiers on a pointer follow the star, as in int *const p, and const over an array is
    // printed on the element. A pointer to an array needs parentheses, array forms end with a
    // space, and a count of 0 prints empty brackets. An alias prints by its own name and a null
    // type prints {unknown}. With an empty declarator a builtin keeps its trailing space but an
    // alias does not.
    struct {
        const Type* type;
        const char* declarator;
        const char* text;
    } rows[] = {
        {nullptr, "p", "{unknown}"},
        {Int(), "", "int "},
        {Int(), "x", "int x"},
        {ci, "x", "const int x"},
        {Ptr(ci), "p", "const int *p"},
        {Const(Ptr(Int())), "p", "int *const p"},
        {tm().MakeModified(Ptr(Int()), true, true), "p", "int *const volatile p"},
        {Ref(Int()), "r", "int &r"},
        {Ptr(Ptr(tm().GetChar())), "argv", "char **argv"},
        {Array(Int(), 10), "a", "int a[10] "},
        {Array(Int(), 0), "a", "int a[] "},
        {Ptr(Array(Int(), 4)), "p", "int (*p)[4] "},
        {Array(Ptr(Int()), 4), "a", "int *a[4] "},
        {Const(Array(Int(), 4)), "a", "const int a[4] "},
        {Const(Array(Ptr(Int()), 2)), "a", "int *const a[2] "},
        {t, "x", "T x"},
        {t, "", "T"},
        {Ptr(t), "p", "T *p"},
        {Const(t), "x", "const T x"},
        {Ptr(Const(t)), "p", "const T *p"},
        {Alias("CI", ci), "x", "CI x"},
        {s, "v", "S v"},
        {Ptr(s), "", "S *"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ToDeclarationString(row.type, row.declarator), row.text)
            << ToDebugString(row.type);
    }
}

TEST_F(TypePrinterTest, DeepPointerChainPrintsWithoutRecursion) {
    // Build the chain's records by hand so the test does not pay for the
    // display name of every level.
    Type* t = Int();
    // The vector owns the hand-made records, which the manager never sees, and frees them when the
    // test ends.
    std::vector<std::unique_ptr<Type>> chain;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        auto record = std::make_unique<TypeRecord>();
        record->kind = record->resolvedKind = TypeKind::Pointer;
        record->underlying = t;
        chain.push_back(std::make_unique<Type>(std::move(record)));
        t = chain.back().get();
    }
    std::string debug = ToDebugString(t);
    // Each level adds "ptr(" and ")", 5 characters, around the 3 characters of "int": 100000 * 5 +
    // 3.
    EXPECT_EQ(debug.size(), depth * 5 + 3);
    std::string decl = ToDeclarationString(t, "p");
    // The declaration is "int " followed by one star per level and then "p": 4 + 100000 + 1.
    EXPECT_EQ(decl.size(), depth + 5);
    // chain[depth - 2] has one level fewer than t, so both walk down together until a pointer
    // faces int.
    EXPECT_EQ(CompareTypes(t, chain[depth - 2].get(), false, false), 2);  // ptr vs int at the end
}

}  // namespace
}  // namespace Qor::IR
