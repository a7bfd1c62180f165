/*
 * Tests the type manager on a fixture whose manager starts with exactly the builtin types listed
 * in the table, plus shortcuts such as Int, Ptr, Struct and Alias. The table fixes the order,
 * names, kinds, sizes and signedness of those builtins, and later tests count new types against
 * that starting set. Most tests check three things. Asking twice for the same structure returns
 * the same pointer without growing the type count. Wrong kinds or arguments end in an internal
 * error whose text InternalErrorOf returns. Edits to a class body, size or qualifier are seen
 * through wrappers.
 */
#include "cfg/type/TypeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/symbol/Symbol.h"
#include "tests/cfg/type/InternalError.h"
#include "tests/cfg/type/TypeFixture.h"

namespace Qor::IR {
namespace {

using Testing::InternalErrorOf;
using Testing::TypeFixture;

class TypeManagerTest : public TypeFixture {};

// One expected builtin: the manager's getter for it, its name as stored without a trailing NUL,
// its kind, its size in bytes and whether it reports as unsigned.
struct BuiltinRow {
    // Pointer to a member getter, called as (tm().*get)() so that one loop can cover every
    // builtin.
    Type* (TypeManager::*get)();
    const char* name;
    TypeKind kind;
    std::uint64_t size;
    bool isUnsigned;
};

// In creation order.
const BuiltinRow kBuiltins[] = {
    {&TypeManager::GetUnknown, "unknown", TypeKind::Unknown, 0, false},
    {&TypeManager::GetVoid, "void", TypeKind::Void, 0, false},
    {&TypeManager::GetBool, "bool", TypeKind::Bool, 1, false},
    {&TypeManager::GetUnsignedChar, "unsigned char", TypeKind::Char, 1, true},
    {&TypeManager::GetSignedChar, "signed char", TypeKind::Char, 1, false},
    {&TypeManager::GetChar, "char", TypeKind::Char, 1, false},
    {&TypeManager::GetWchar, "wchar_t", TypeKind::Char, 2, true},
    {&TypeManager::GetShort, "short", TypeKind::Int, 2, false},
    {&TypeManager::GetUnsignedShort, "unsigned short", TypeKind::Int, 2, true},
    {&TypeManager::GetInt, "int", TypeKind::Int, 4, false},
    {&TypeManager::GetUnsignedInt, "unsigned int", TypeKind::Int, 4, true},
    {&TypeManager::GetLong, "long", TypeKind::Int, 4, false},
    {&TypeManager::GetUnsignedLong, "unsigned long", TypeKind::Int, 4, true},
    {&TypeManager::GetInt8, "__int8", TypeKind::Int, 1, false},
    {&TypeManager::GetUnsignedInt8, "unsigned __int8", TypeKind::Int, 1, true},
    {&TypeManager::GetInt16, "__int16", TypeKind::Int, 2, false},
    {&TypeManager::GetUnsignedInt16, "unsigned __int16", TypeKind::Int, 2, true},
    {&TypeManager::GetInt32, "__int32", TypeKind::Int, 4, false},
    {&TypeManager::GetUnsignedInt32, "unsigned __int32", TypeKind::Int, 4, true},
    {&TypeManager::GetInt64, "__int64", TypeKind::Int, 8, false},
    {&TypeManager::GetUnsignedInt64, "unsigned __int64", TypeKind::Int, 8, true},
    {&TypeManager::GetInt128, "__int128", TypeKind::Int, 16, false},
    {&TypeManager::GetUnsignedInt128, "unsigned __int128", TypeKind::Int, 16, true},
    {&TypeManager::GetFloat, "float", TypeKind::Float, 4, false},
    {&TypeManager::GetDouble, "double", TypeKind::Float, 8, false},
    {&TypeManager::GetLongDouble, "long double", TypeKind::Float, 8, false},
};

TEST_F(TypeManagerTest, BuiltinsExistInOrderWithNamesStoredWithoutNul) {
    // The table has 26 rows and the fresh manager holds exactly that many types, so a row's index
    // must equal its position in GetTypes.
    ASSERT_EQ(tm().GetTypeCount(), std::size(kBuiltins));
    for (std::size_t i = 0; i < std::size(kBuiltins); ++i) {
        const BuiltinRow& row = kBuiltins[i];
        SCOPED_TRACE(row.name);
        Type* t = (tm().*row.get)();
        EXPECT_EQ(tm().GetTypes()[i], t);
        EXPECT_EQ(t->GetKind(), row.kind);
        // A builtin wraps nothing, so its resolved kind is its own kind.
        EXPECT_EQ(t->GetResolvedKind(), row.kind);
        EXPECT_EQ(t->GetName(), row.name);
        EXPECT_EQ(t->GetSize(), row.size);
        EXPECT_EQ(t->IsUnsigned(), row.isUnsigned);
        // Each builtin is named by a type-name symbol whose type points back at the same builtin.
        ASSERT_NE(t->GetSymbol(), nullptr);
        EXPECT_EQ(t->GetSymbol()->GetKind(), SymbolKind::TypeName);
        EXPECT_EQ(t->GetSymbol()->GetName(), row.name);
        EXPECT_EQ(t->GetSymbol()->GetType(), t);
        EXPECT_EQ(ToDebugString(t), row.name);
        // Asking again with the NUL counted, or without it, finds the same type.
        std::string withNul(row.name, std::strlen(row.name) + 1);
        // withNul holds the name plus one NUL byte; for example, "int" becomes 4 bytes. The test
        // expects the lookup to ignore that byte; if it did not, a second record would be made and
        // the final count check would fail.
        EXPECT_EQ(tm().MakeBuiltin(withNul, row.size, row.kind, row.isUnsigned), t);
        EXPECT_EQ(tm().MakeBuiltin(row.name, row.size, row.kind, row.isUnsigned), t);
    }
    // int and long agree in kind, size and sign in the table yet stay separate types, so the name
    // is part of what tells builtins apart.
    EXPECT_NE(tm().GetInt(), tm().GetLong());
    // None of the repeated MakeBuiltin calls in the loop added a type.
    EXPECT_EQ(tm().GetTypeCount(), std::size(kBuiltins));
}

TEST_F(TypeManagerTest, MakeIntegralGivesSizedBuiltinsAndRejectsOtherSizes) {
    // Size and sign pick the __intN builtin, not char, short, int or long of the same size: 1 byte
    // signed gives __int8 and 4 bytes signed gives __int32.
    EXPECT_EQ(tm().MakeIntegral(1, false), tm().GetInt8());
    EXPECT_EQ(tm().MakeIntegral(2, true), tm().GetUnsignedInt16());
    EXPECT_EQ(tm().MakeIntegral(4, false), tm().GetInt32());
    EXPECT_EQ(tm().MakeIntegral(8, true), tm().GetUnsignedInt64());
    EXPECT_EQ(tm().MakeIntegral(16, false), tm().GetInt128());
    // The sizes 0, 3, 5 and 32 cover zero, odd, in-between and too-large values; each one is
    // expected to fail with the same message.
    for (std::uint64_t size : {0, 3, 5, 32}) {
        EXPECT_EQ(InternalErrorOf([&] { tm().MakeIntegral(size, false); }),
                  "!\"Unknown integral size\"")
            << size;
    }
}

TEST_F(TypeManagerTest, DefaultPointerSizeIsEightAndOnlyZeroFourOrEightMaySet) {
    EXPECT_EQ(tm().GetDefaultPointerSize(), 8u);
    // A pointer made without an explicit size takes the default, 8 bytes.
    EXPECT_EQ(Ptr(Int())->GetSize(), 8u);
    tm().SetDefaultPointerSize(4);
    Type* p4 = Ptr(Int());
    EXPECT_EQ(p4->GetSize(), 4u);
    // Pointer size is part of a pointer's identity: the 4-byte pointer to int is a different
    // record from an explicitly sized 8-byte one.
    EXPECT_NE(p4, tm().MakePointer(TypeKind::Pointer, Int(), 8));
    // A rejected size raises an internal error and leaves the earlier setting of 4 in place.
    EXPECT_EQ(InternalErrorOf([&] { tm().SetDefaultPointerSize(2); }),
              "defaultPointerSize == 0 || defaultPointerSize == 4 || defaultPointerSize == 8");
    EXPECT_EQ(tm().GetDefaultPointerSize(), 4u);
}

TEST_F(TypeManagerTest, SameStructureTwiceIsTheSamePointer) {
    Type* s = Struct("S");
    Type* params[] = {Int(), Ptr(s)};
    // Each case builds one kind of type from fixed arguments. The lambda is called twice so the
    // second result can be compared with the first.
    struct Case {
        const char* what;
        std::function<Type*()> make;
    } cases[] = {
        {"pointer", [&] { return Ptr(Int()); }},
        {"reference", [&] { return Ref(s); }},
        {"modifier", [&] { return tm().MakeModified(Int(), true, true); }},
        {"array", [&] { return Array(s, 3); }},
        {"enum", [&] { return tm().MakeEnum("E", Int()); }},
        {"alias", [&] { return Alias("T", Ptr(s)); }},
        {"marked alias", [&] { return tm().MakeAlias("T", Ptr(s), {}, {}); }},
        {"pdm", [&] { return tm().MakeMemberPointer(TypeKind::PointerToDataMember, 8); }},
        {"pmf", [&] { return tm().MakeMemberPointer(TypeKind::PointerToMemberFunction, 16); }},
        {"function", [&] { return tm().MakeFunction(TypeKind::Function, Int(), params); }},
        {"method", [&] { return tm().MakeFunction(TypeKind::Method, Int(), params); }},
        {"class", [&] { return Class("C"); }},
    };
    std::set<Type*> distinct;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t before = tm().GetTypeCount();
        Type* first = c.make();
        std::size_t after = tm().GetTypeCount();
        EXPECT_EQ(c.make(), first);
        // The repeat adds no type, so it found the record made by the first call.
        EXPECT_EQ(tm().GetTypeCount(), after);
        EXPECT_LE(after - before, 2u);  // the type and, at most, one part of it
        distinct.insert(first);
    }
    // All 12 results differ, so, for example, a function and a method with the same return and
    // parameters are kept apart by kind.
    EXPECT_EQ(distinct.size(), std::size(cases));
    // A marked alias and a plain one are different records.
    EXPECT_FALSE(Alias("T", Ptr(s))->HasAliasMark());
    // The four-argument MakeAlias sets the mark; the fixture's Alias leaves it off.
    EXPECT_TRUE(tm().MakeAlias("T", Ptr(s), {}, {})->HasAliasMark());
}

TEST_F(TypeManagerTest, RecordFieldsFollowTheKind) {
    Type* s = Struct("S");
    tm().SetSize(s, 12);
    Type* arr = Array(s, 10);
    // An array's size is the element size times the count: 12 bytes by 10 elements gives 120.
    EXPECT_EQ(arr->GetSize(), 120u);
    EXPECT_EQ(arr->GetElementCount(), 10);
    // A negative count such as -1 gives size 0.
    EXPECT_EQ(Array(Int(), -1)->GetSize(), 0u);

    // The "enum " prefix is dropped from both the type name and its symbol. The enum takes its
    // 2-byte size from the underlying short, which GetPointee returns.
    Type* e = tm().MakeEnum("enum Color", tm().GetShort());
    EXPECT_EQ(e->GetName(), "Color");
    EXPECT_EQ(e->GetSize(), 2u);
    EXPECT_EQ(e->GetPointee(), tm().GetShort());
    EXPECT_EQ(e->GetSymbol()->GetName(), "Color");

    Type* p = Ptr(Int());
    // Pointers and data member pointers both report as unsigned.
    EXPECT_TRUE(p->IsUnsigned());
    EXPECT_TRUE(tm().MakeMemberPointer(TypeKind::PointerToDataMember, 8)->IsUnsigned());
    // Pointers get no symbol, and their display name is their debug form.
    EXPECT_EQ(p->GetSymbol(), nullptr);
    EXPECT_EQ(p->GetName(), "ptr(int)");

    Type* cu = tm().MakeModified(tm().GetUnsignedInt(), true, false);
    EXPECT_EQ(cu->GetKind(), TypeKind::Modifier);
    // A modifier keeps kind Modifier but resolves to the kind beneath it, and it reads size, sign
    // and symbol through to unsigned int; only the name shows the wrapper.
    EXPECT_EQ(cu->GetResolvedKind(), TypeKind::Int);
    EXPECT_EQ(cu->GetSize(), 4u);
    EXPECT_TRUE(cu->IsUnsigned());
    EXPECT_TRUE(cu->IsConst());
    EXPECT_EQ(cu->GetSymbol(), tm().GetUnsignedInt()->GetSymbol());
    EXPECT_EQ(cu->GetName(), "mod_const(unsigned int)");

    Type* t = Alias("T", cu);
    // An alias over const unsigned int answers like it for kind, constness, sign and size, but it
    // carries its own name and symbol.
    EXPECT_EQ(t->GetResolvedKind(), TypeKind::Int);
    EXPECT_TRUE(t->IsConst());
    EXPECT_TRUE(t->IsUnsigned());
    EXPECT_EQ(t->GetSize(), 4u);
    EXPECT_EQ(t->GetName(), "T");
    EXPECT_EQ(t->GetSymbol()->GetName(), "T");

    Type* f = Function(Int(), {Ptr(Int())});
    Type* cf = Const(f);
    // Function fields such as the return type are read through a const wrapper.
    EXPECT_EQ(cf->GetReturnType(), Int());
}

TEST_F(TypeManagerTest, ModifiersNeverStack) {
    Type* ci = Const(Int());
    // Adding const to a type that is already const returns that type instead of nesting a second
    // modifier.
    EXPECT_EQ(tm().MakeModified(ci, true, false), ci);
    // With no flags the plain type comes back, and clearing the flags of const int unwraps it to
    // int.
    EXPECT_EQ(tm().MakeModified(Int(), false, false), Int());
    EXPECT_EQ(tm().MakeModified(ci, false, false), Int());
    // A null base gives null rather than an error.
    EXPECT_EQ(tm().MakeModified(nullptr, true, true), nullptr);
    // const volatile over const int wraps int directly, not the existing modifier.
    Type* cv = tm().MakeModified(ci, true, true);
    EXPECT_EQ(cv->GetModifiedType(), Int());
    // A modifier hidden behind a typedef is skipped together with the typedef.
    Type* t = Alias("T", Volatile(Int()));
    Type* ct = Const(t);
    EXPECT_EQ(ct->GetModifiedType(), Int());
    // Over a typedef of a plain type, the typedef stays.
    Type* u = Alias("U", Int());
    EXPECT_EQ(Const(u)->GetModifiedType(), u);
}

TEST_F(TypeManagerTest, MakeCsuDropsOnlyThePrefixOfItsOwnKind) {
    // Each row gives the kind, the name passed in and the name expected on both the type and its
    // symbol. Only the prefix of the requested kind is removed, so a class named "struct Foo"
    // keeps it. "structX" has no separating space and is kept whole. The explicit length 11 puts a
    // NUL after "Bar", and that byte is dropped too.
    struct {
        TypeKind kind;
        std::string_view given;
        const char* name;
    } rows[] = {
        {TypeKind::Struct, "struct Foo", "Foo"},
        {TypeKind::Class, "struct Foo", "struct Foo"},
        {TypeKind::Class, "class Foo", "Foo"},
        {TypeKind::Union, "union U", "U"},
        {TypeKind::Interface, "interface I", "I"},
        {TypeKind::Struct, std::string_view("struct Bar\0", 11), "Bar"},
        {TypeKind::Struct, "structX", "structX"},
    };
    for (const auto& row : rows) {
        Type* t = tm().MakeCSU(row.kind, row.given);
        EXPECT_EQ(t->GetName(), row.name) << row.given;
        EXPECT_EQ(t->GetSymbol()->GetName(), row.name);
        EXPECT_EQ(t->GetKind(), row.kind);
    }
    // Because the prefix is stripped first, "Foo" and "struct Foo" find one record; the same name
    // under another kind is a separate type.
    EXPECT_EQ(Struct("Foo"), Struct("struct Foo"));
    EXPECT_NE(Struct("Foo"), Class("Foo"));
    // These non-class kinds each raise the same internal error.
    for (TypeKind wrong : {TypeKind::Enum, TypeKind::Int, TypeKind::Alias}) {
        EXPECT_EQ(InternalErrorOf([&] { tm().MakeCSU(wrong, "X"); }), "!\"Wrong kind in MakeCSU\"");
    }
}

TEST_F(TypeManagerTest, WrongKindsOfOtherMakesAreInternalErrors) {
    EXPECT_NE(InternalErrorOf([&] { tm().MakePointer(TypeKind::Array, Int(), 8); }), "<none>");
    EXPECT_NE(InternalErrorOf([&] { tm().MakeMemberPointer(TypeKind::Pointer, 8); }), "<none>");
    EXPECT_NE(InternalErrorOf([&] { tm().MakeFunction(TypeKind::Class, Int(), {}); }), "<none>");
    EXPECT_NE(InternalErrorOf([&] { tm().MakeBuiltin("x", 1, TypeKind::Pointer, false); }),
              "<none>");
    // A null aliased type fails the "type" check.
    EXPECT_EQ(InternalErrorOf([&] { tm().MakeAlias("T", nullptr); }), "type");
}

TEST_F(TypeManagerTest, ClassBodyEditing) {
    Type* a = Class("A");
    Type* b = Class("B");
    Symbol* x = sm().MakeField(a, Int(), "x", 0);
    Symbol* y = sm().MakeField(a, Int(), "y", 4);
    // Adding the same field symbol again is ignored, so x and y keep their order and count.
    tm().AddField(a, x);
    tm().AddField(a, y);
    tm().AddField(a, x);
    ASSERT_EQ(a->GetFields().size(), 2u);
    EXPECT_EQ(a->GetFields()[0], x);
    EXPECT_EQ(a->GetFields()[1], y);
    EXPECT_EQ(a->FindMember("y"), y);

    // A second field of the same name is listed; lookup keeps the first.
    Symbol* x2 = sm().MakeField(a, tm().GetChar(), "x", 8);
    // x2 is a different symbol, so it is appended once, and its repeat is ignored just as x's was.
    tm().AddField(a, x2);
    tm().AddField(a, x2);
    EXPECT_EQ(a->GetFields().size(), 3u);
    EXPECT_EQ(a->FindMember("x"), x);

    // Base classes likewise drop a repeated symbol.
    tm().AddBaseClass(b, a->GetSymbol());
    tm().AddBaseClass(b, a->GetSymbol());
    EXPECT_EQ(b->GetBaseClasses().size(), 1u);

    Symbol* m = sm().MakeFunction("A::f", Method(tm().GetVoid(), {Ptr(a)}), nullptr);
    // Methods do not: adding m twice lists it twice.
    tm().AddMethod(a, m);
    tm().AddMethod(a, m);
    EXPECT_EQ(a->GetMethods().size(), 2u);

    // A new class starts with its methods not known, and only the setters change that.
    EXPECT_FALSE(a->AreMethodsKnown());
    tm().SetMethodsKnown(a, true);
    tm().SetFieldsKnown(a, true);
    EXPECT_TRUE(a->AreMethodsKnown());
    EXPECT_TRUE(a->AreFieldsKnown());
    tm().SetSize(a, 16);
    EXPECT_EQ(a->GetSize(), 16u);

    // Edits through a wrapper reach the class itself.
    tm().SetSize(Const(a), 24);
    EXPECT_EQ(a->GetSize(), 24u);
    // Through the const wrapper the class still shows its three fields.
    EXPECT_EQ(Const(a)->GetFields().size(), 3u);

    // Body edits need a class-like type, a non-null type and a non-null field; each failure names
    // its condition.
    EXPECT_EQ(InternalErrorOf([&] { tm().AddField(Int(), x); }), "type->IsCsu()");
    EXPECT_EQ(InternalErrorOf([&] { tm().SetSize(nullptr, 1); }), "type");
    EXPECT_EQ(InternalErrorOf([&] { tm().AddField(a, nullptr); }), "field");
}

TEST_F(TypeManagerTest, SetQualifierRewritesTheDisplayNameSuffix) {
    Type* a = Class("A");
    Symbol* q = sm().MakeTypeSymbol("Q", nullptr, nullptr);
    Symbol* r = sm().MakeTypeSymbol("R", nullptr, nullptr);
    // The qualifier's name is appended in brackets. Setting the same one again, or a different
    // one, replaces the suffix instead of adding another, and null removes it.
    tm().SetQualifier(a, q);
    EXPECT_EQ(a->GetName(), "A[Q]");
    EXPECT_EQ(a->GetQualifier(), q);
    // The debug form puts the kind word in front of the qualified name.
    EXPECT_EQ(ToDebugString(a), "class A[Q]");
    tm().SetQualifier(a, q);
    EXPECT_EQ(a->GetName(), "A[Q]");
    tm().SetQualifier(a, r);
    EXPECT_EQ(a->GetName(), "A[R]");
    EXPECT_EQ(Class("A"), a);  // interning ignores the qualifier
    tm().SetQualifier(a, nullptr);
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(a->GetQualifier(), nullptr);
}

TEST_F(TypeManagerTest, StatisticsCountTypes) {
    Ptr(Int());
    // The 26 builtins plus the one pointer just made give 27.
    EXPECT_EQ(tm().GetStatistics(), "<<< Type Statistics >>>\n  types: 27\n");
}

TEST_F(TypeManagerTest, RegistersWithItsStorageLookup) {
    // A manager made by the fixture has its own lookup and is registered in it.
    IO::StorageManagerLookup* own = tm().GetStorageManagerLookup();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->typeManager_, &tm());

    IO::StorageManagerLookup given;
    SymbolManager* symbols = CreateSymbolManager();
    // Given a lookup, the manager uses it and writes itself into typeManager_. Its builtin symbols
    // are owned by the symbol manager passed in.
    TypeManager* other = CreateTypeManager(symbols, &given);
    EXPECT_EQ(other->GetStorageManagerLookup(), &given);
    EXPECT_EQ(given.typeManager_, other);
    EXPECT_EQ(other->GetSymbolManager(), symbols);
    EXPECT_EQ(other->GetInt()->GetSymbol()->GetOwner(), symbols);
    other->Release();
    symbols->Release();
}

TEST_F(TypeManagerTest, AttachedLocalSymbolManagerIsHeld) {
    // No local symbol manager exists until one is attached.
    EXPECT_EQ(tm().GetLocalSymbolManager(), nullptr);
    SymbolManager* locals = CreateSymbolManager();
    tm().AttachLocalSymbolManager(locals);
    EXPECT_EQ(tm().GetLocalSymbolManager(), locals);
    // The type manager keeps its own reference.
    EXPECT_EQ(locals->Release(), 1u);
}

}  // namespace
}  // namespace Qor::IR
