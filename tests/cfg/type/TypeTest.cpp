/*
 * Tests the read side of Type: kind predicates and accessors that look through modifier and alias
 * wrappers, the SkipModifiers and SkipAliases walks, member lookup and derivation across base
 * classes, and the ordering CompareTypes together with its name comparison. Types come from the
 * fixture's manager, except where a test builds TypeRecord layerings by hand that the manager
 * would not produce. Deep chains check that the walks finish at 100000 levels. A recursive
 * reference version of SkipModifiers is compared against every stacking of up to six wrappers.
 */
#include "cfg/type/Type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "tests/cfg/type/InternalError.h"
#include "tests/cfg/type/TypeFixture.h"

namespace Qor::IR {
namespace {

using Testing::InternalErrorOf;

class TypeTest : public Testing::TypeFixture {};

TEST_F(TypeTest, KindTestsLookThroughModifiersAndAliases) {
    // typedef const int* P; seen as Alias over Modifier over Pointer.
    Type* p = Alias("P", Const(Ptr(Int())));
    EXPECT_EQ(p->GetKind(), TypeKind::Alias);
    EXPECT_TRUE(p->IsPointer());
    EXPECT_TRUE(p->IsPointerOrReference());
    EXPECT_FALSE(p->IsInt());
    // GetPointee looks through the alias and the const to reach the pointer's target.
    EXPECT_EQ(p->GetPointee(), Int());

    // const over an alias of char[4]: the array accessors see through both layers.
    Type* arr = Const(Alias("A", Array(tm().GetChar(), 4)));
    EXPECT_TRUE(arr->IsArray());
    EXPECT_EQ(arr->GetElementType(), tm().GetChar());

    // Expected answers: bool and wchar_t count as integral but an enum does not, and an interface
    // behind an alias is still class-like.
    struct {
        Type* type;
        bool integral, csu, functionOrMethod;
    } rows[] = {
        {tm().GetBool(), true, false, false},
        {tm().GetWchar(), true, false, false},
        {Const(tm().GetLong()), true, false, false},
        {tm().GetFloat(), false, false, false},
        {tm().MakeEnum("E", Int()), false, false, false},
        {Struct("S"), false, true, false},
        {tm().MakeCSU(TypeKind::Union, "U"), false, true, false},
        {Alias("I", tm().MakeCSU(TypeKind::Interface, "I")), false, true, false},
        {Function(Int(), {}), false, false, true},
        {Method(Int(), {Ptr(Struct("S"))}), false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToDebugString(row.type));
        EXPECT_EQ(row.type->IsIntegral(), row.integral);
        EXPECT_EQ(row.type->IsCsu(), row.csu);
        EXPECT_EQ(row.type->IsFunctionOrMethod(), row.functionOrMethod);
    }
}

TEST_F(TypeTest, WrapperSteppingReads) {
    Type* ci = Const(Int());
    Type* t = Alias("T", ci);
    Type* ct = Const(Alias("U", Int()));
    // GetModifiedType steps through aliases only, GetAliasedType through modifiers only.
    EXPECT_EQ(t->GetModifiedType(), Int());
    EXPECT_EQ(ct->GetAliasedType(), Int());
    // const int holds no alias, so GetAliasedType gives null; on T it returns the layer directly
    // under the alias, const int.
    EXPECT_EQ(ci->GetAliasedType(), nullptr);
    EXPECT_EQ(t->GetAliasedType(), ci);

    Type* s = Struct("S");
    Type* m = Method(tm().GetVoid(), {Ptr(s), Int()});
    // GetThisType returns a method's first parameter, also through an alias. A function or a
    // non-function type gives null, and a method with no parameters is an internal error.
    EXPECT_EQ(m->GetThisType(), Ptr(s));
    EXPECT_EQ(Alias("M", m)->GetThisType(), Ptr(s));
    EXPECT_EQ(Function(tm().GetVoid(), {Ptr(s)})->GetThisType(), nullptr);
    EXPECT_EQ(Int()->GetThisType(), nullptr);
    Type* bare = Method(tm().GetVoid(), {});
    EXPECT_EQ(InternalErrorOf([&] { bare->GetThisType(); }), "!parameterTypes.empty()");
}

TEST_F(TypeTest, SkipModifiersAndSkipAliases) {
    Type* vi = Volatile(Int());
    Type* tv = Alias("T", vi);     // typedef volatile int T;
    Type* ti = Alias("U", Int());  // typedef int U;
    Type* ci = Const(Int());
    // MakeModified strips the modifier behind the typedef; a record read as is
    // keeps all three layers.
    auto handRecord = std::make_unique<TypeRecord>(tv->Record());
    // Copying tv's record keeps every other field; only the kind, the underlying type and the
    // const flag are set, giving const over T over volatile int.
    handRecord->kind = TypeKind::Modifier;
    handRecord->underlying = tv;
    handRecord->isConst = true;
    auto handConstTv = std::make_unique<Type>(std::move(handRecord));
    // Each row gives a type and the results expected from both walks. SkipModifiers keeps an alias
    // when nothing under it is stripped, as U shows, but drops it together with a modifier hidden
    // beneath it, as T shows. A pointer stops both walks.
    struct {
        const char* what;
        Type* type;
        const Type* skipModifiers;
        const Type* skipAliases;
    } rows[] = {
        {"int", Int(), Int(), Int()},
        {"const int", ci, Int(), ci},
        {"const T, T = volatile int (made as const int)", Const(tv), Int(), Const(Int())},
        {"const T, T = volatile int (stored as is)", handConstTv.get(), Int(), vi},
        {"const U, U = int", Const(ti), ti, Int()},
        {"U", ti, ti, Int()},
        {"T", tv, Int(), vi},
        {"V = const U", Alias("V", Const(ti)), ti, Int()},
        {"const int*", Ptr(ci), Ptr(ci), Ptr(ci)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.type->SkipModifiers(), row.skipModifiers);
        EXPECT_EQ(row.type->SkipAliases(), row.skipAliases);
    }
    // HasModifierBeneathAliases looks through aliases for a modifier, counting the outermost
    // layer; HasAliasBeneathModifiers looks through modifiers for an alias.
    EXPECT_TRUE(ci->HasModifierBeneathAliases());
    EXPECT_TRUE(tv->HasModifierBeneathAliases());
    EXPECT_TRUE(Const(ti)->HasModifierBeneathAliases());
    EXPECT_FALSE(ti->HasModifierBeneathAliases());
    EXPECT_TRUE(Const(ti)->HasAliasBeneathModifiers());
    EXPECT_FALSE(ci->HasAliasBeneathModifiers());
}

TEST_F(TypeTest, SkipModifiersOverLongAliasChains) {
    // typedef chains far deeper than any real program: the walks must not recurse.
    const int depth = 100000;
    Type* plain = Int();
    Type* hidden = Volatile(Int());
    for (int i = 0; i < depth; ++i) {
        plain = Alias("P" + std::to_string(i), plain);
    }
    for (int i = 0; i < 1000; ++i) {
        hidden = Alias("H" + std::to_string(i), hidden);
    }
    // No modifier lies under the 100000 aliases, so SkipModifiers returns the top of the chain
    // itself, while SkipAliases reaches int.
    EXPECT_EQ(plain->SkipModifiers(), plain);
    EXPECT_EQ(plain->SkipAliases(), Int());
    // Through 1000 aliases the hidden volatile is found, and const over that chain is expected to
    // be the interned const int.
    EXPECT_EQ(hidden->SkipModifiers(), Int());
    EXPECT_EQ(Const(hidden), Const(Int()));
    EXPECT_TRUE(AreEquivalent(plain, hidden));
    EXPECT_EQ(CompareTypes(plain, Int(), false, true), 15);  // Alias 19 vs Int 4
}

// The stripping operations as first stated, recursively, for small inputs.
const Type* ReferenceSkipModifiers(const Type* t) {
    // Strip the modifiers at the top; if what remains is not an alias, it is the answer.
    while (t->GetKind() == TypeKind::Modifier) {
        t = t->Record().underlying;
    }
    if (t->GetKind() != TypeKind::Alias) {
        return t;
    }
    // Under an alias, recurse. If the part below changes, the stripped result replaces the alias,
    // otherwise the alias stays: U over int gives U back, while T over volatile int gives int.
    const Type* aliased = t->Record().underlying;
    const Type* r = ReferenceSkipModifiers(aliased);
    return r != aliased ? r : t;
}

TEST_F(TypeTest, SkipModifiersMatchesItsRecursiveStatementOnStoredLayerings) {
    // Records read from storage may layer modifiers and aliases in any order,
    // which MakeModified would not produce: build them by hand.
    std::vector<std::unique_ptr<Type>> made;
    // Each layer copies the record below it so the resolved fields carry up, then sets the new
    // kind over it; made owns every record.
    auto layer = [&made](TypeKind kind, Type* below) {
        auto record = std::make_unique<TypeRecord>(below->Record());
        record->kind = kind;
        record->underlying = below;
        made.push_back(std::make_unique<Type>(std::move(record)));
        return made.back().get();
    };
    // 12 bits hold six 2-bit codes, so all 4096 stackings of up to six wrappers over int are
    // tried. For example, shape 9 is 01 then 10: a modifier, then an alias over it.
    for (unsigned shape = 0; shape < (1u << 12); ++shape) {
        // Bits, lowest first: 0 nothing, else 1 = modifier, 2 = alias (pairs of bits).
        Type* t = Int();
        for (unsigned i = 0; i < 6; ++i) {
            unsigned code = (shape >> (2 * i)) & 3;
            if (code == 1) {
                t = layer(TypeKind::Modifier, t);
            } else if (code >= 2) {
                t = layer(TypeKind::Alias, t);
            }
        }
        // ASSERT stops at the first shape that disagrees and prints it.
        ASSERT_EQ(t->SkipModifiers(), ReferenceSkipModifiers(t)) << shape;
    }
}

TEST_F(TypeTest, FindMemberSearchesOwnTablesThenBasesInOrder) {
    Type* a = Class("A");
    Type* b = Class("B");
    Type* c = Class("C");
    Symbol* ax = sm().MakeField(a, Int(), "x", 0);
    Symbol* bx = sm().MakeField(b, Int(), "x", 0);
    Symbol* by = sm().MakeField(b, Int(), "y", 4);
    Symbol* cz = sm().MakeField(c, Int(), "z", 0);
    tm().AddField(a, ax);
    tm().AddField(b, bx);
    tm().AddField(b, by);
    tm().AddField(c, cz);
    Derive(c, a);
    Derive(c, b);
    EXPECT_EQ(c->FindMember("z"), cz);
    EXPECT_EQ(c->FindMember("x"), ax);  // first base wins
    EXPECT_EQ(c->FindMember("y"), by);  // declared only in a base
    // Lookup also works through a const wrapper, and a missing name or a non-class type gives
    // null.
    EXPECT_EQ(Const(c)->FindMember("y"), by);
    EXPECT_EQ(c->FindMember("w"), nullptr);
    EXPECT_EQ(Int()->FindMember("x"), nullptr);

    // A cycle of base classes (possible only in malformed input) ends the search.
    Derive(a, c);
    EXPECT_EQ(a->FindMember("w"), nullptr);
    // Even with the cycle, A still finds y through C's base B.
    EXPECT_EQ(a->FindMember("y"), by);
}

TEST_F(TypeTest, IsDerivedFrom) {
    Type* a = Class("A");
    Type* b = Class("B");
    Type* c = Class("C");
    Type* d = Class("D");
    tm().SetSize(a, 4);
    tm().SetSize(b, 8);
    tm().SetSize(c, 8);
    tm().SetSize(d, 4);
    Derive(b, a);
    Derive(c, b);
    Symbol* aName = a->GetSymbol();
    // Derivation is transitive, so C reaches A through B, even through a const wrapper. A class is
    // not its own base unless it lists itself, and a non-class type or a null base gives false.
    EXPECT_TRUE(IsDerivedFrom(b, aName));
    EXPECT_TRUE(IsDerivedFrom(c, aName));
    EXPECT_TRUE(IsDerivedFrom(Const(c), aName));
    EXPECT_FALSE(IsDerivedFrom(a, aName));
    EXPECT_FALSE(IsDerivedFrom(a, b->GetSymbol()));
    EXPECT_FALSE(IsDerivedFrom(Int(), aName));
    EXPECT_FALSE(IsDerivedFrom(c, nullptr));
    // A class smaller than the base is never derived from it.
    Derive(d, b);
    EXPECT_FALSE(IsDerivedFrom(d, b->GetSymbol()));
    // Listing itself makes a class its own base.
    Derive(a, a);
    EXPECT_TRUE(IsDerivedFrom(a, aName));
    // A class reached through a wrapper made before its size was known.
    Type* e = Class("E");
    Type* ce = Const(e);
    // The size is set after the wrapper exists, and the test expects the check through ce to see
    // the current 8 bytes.
    tm().SetSize(e, 8);
    Derive(e, b);
    EXPECT_TRUE(IsDerivedFrom(ce, aName));
    // Cycles among other classes end.
    Type* x = Class("X");
    Type* y = Class("Y");
    Derive(x, y);
    Derive(y, x);
    EXPECT_FALSE(IsDerivedFrom(x, aName));
}

TEST_F(TypeTest, CompareTypesTable) {
    Type* s = Struct("S");
    Type* ti = Alias("T", Int());
    // An exact comparison orders a modifier after its base type, while skipping makes an alias
    // equal to its target. The same name as a struct and as a class orders by kind, a smaller
    // pointer size orders first, and null orders before any type.
    struct {
        const char* what;
        Type* a;
        Type* b;
        bool skipAliases, skipModifiers;
        int sign;
    } rows[] = {
        {"int vs unsigned int", Int(), tm().GetUnsignedInt(), true, true, -1},
        {"int* vs int**", Ptr(Int()), Ptr(Ptr(Int())), true, true, -1},
        {"short vs int (size)", tm().GetShort(), Int(), true, true, -1},
        {"int vs long (name)", Int(), tm().GetLong(), true, true, -1},
        {"const int vs int, skipping", Const(Int()), Int(), true, true, 0},
        {"const int vs int, exact", Const(Int()), Int(), false, false, 1},
        {"int vs const int, exact", Int(), Const(Int()), false, false, -1},
        {"const vs volatile", Const(Int()), Volatile(Int()), false, false, 1},
        {"T vs int, skipping aliases", ti, Int(), true, false, 0},
        {"T vs int, exact", ti, Int(), false, false, 1},
        {"const T vs int, skipping", Const(ti), Int(), true, true, 0},
        {"typedef names", Alias("A1", Int()), Alias("B1", Int()), false, false, -1},
        {"struct names", Struct("A"), Struct("B"), true, true, -1},
        {"kind order", Struct("A"), Class("A"), true, true, 1},
        {"array counts", Array(Int(), 2), Array(Int(), 10), true, true, -1},
        {"array elements", Array(Int(), 2), Array(tm().GetChar(), 2), true, true, 1},
        {"param counts", Function(Int(), {Int()}), Function(tm().GetVoid(), {}), true, true, 1},
        {"return types", Function(tm().GetVoid(), {Int()}), Function(Int(), {Int()}), true, true,
         -1},
        {"params", Function(Int(), {Int(), Ptr(s)}), Function(Int(), {Int(), Ptr(Int())}), true,
         true, 1},
        {"equivalent params", Function(Int(), {Const(Int())}), Function(Int(), {ti}), true, true,
         0},
        {"pointer sizes", tm().MakePointer(TypeKind::Pointer, s, 4), Ptr(s), true, true, -1},
        {"pmf sizes", tm().MakeMemberPointer(TypeKind::PointerToMemberFunction, 16),
         tm().MakeMemberPointer(TypeKind::PointerToMemberFunction, 8), true, true, 1},
        {"null vs int", nullptr, Int(), true, true, -1},
        {"int vs null", Int(), nullptr, true, true, 1},
        {"ptr(null) vs ptr(null)", Ptr(nullptr), tm().MakePointer(TypeKind::Pointer, nullptr, 4),
         true, true, 1},
        // Names compare bytes as signed chars: 0x80 orders before 'a'.
        {"signed bytes", Struct("\x80"), Struct("a"), true, true, -1},
        {"prefix first", Struct("ab"), Struct("abc"), true, true, -1},
    };
    // Only the sign of the result is checked, and swapping the arguments must flip it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int r = CompareTypes(row.a, row.b, row.skipAliases, row.skipModifiers);
        EXPECT_EQ((r > 0) - (r < 0), row.sign) << r;
        int back = CompareTypes(row.b, row.a, row.skipAliases, row.skipModifiers);
        EXPECT_EQ((back > 0) - (back < 0), -row.sign);
    }
    // The result is more than a sign: this kind difference gives -2.
    EXPECT_EQ(CompareTypes(Int(), Ptr(Int()), true, true), -2);  // kind difference
    EXPECT_TRUE(AreEquivalent(Alias("V", Const(Int())), Int()));
    // Modifiers are skipped at every level, not just the outermost.
    EXPECT_TRUE(AreEquivalent(Ptr(Const(Int())), Ptr(Int())));
    EXPECT_FALSE(AreEquivalent(Ptr(Int()), Ptr(tm().GetUnsignedInt())));
}

TEST_F(TypeTest, CompareTypesAgreesWithIdentityForInternedTypes) {
    Type* s = Struct("S");
    // 23 interned types, where neighbours differ in one field such as pointer size, array count,
    // alias target or constness.
    std::vector<Type*> all = {Int(),
                              tm().GetLong(),
                              tm().GetUnsignedInt(),
                              Ptr(Int()),
                              Ref(Int()),
                              Ptr(Ptr(Int())),
                              tm().MakePointer(TypeKind::Pointer, Int(), 4),
                              Const(Int()),
                              Volatile(Int()),
                              tm().MakeModified(Int(), true, true),
                              Alias("T", Int()),
                              Alias("T", tm().GetLong()),
                              tm().MakeAlias("T", Int(), {}, {}),
                              Array(Int(), 3),
                              Array(Int(), 4),
                              tm().MakeEnum("E", Int()),
                              s,
                              Class("S"),
                              Function(Int(), {}),
                              Function(Int(), {Int()}),
                              Method(Int(), {Ptr(s)}),
                              tm().MakeMemberPointer(TypeKind::PointerToDataMember, 8),
                              tm().MakeMemberPointer(TypeKind::PointerToMemberFunction, 8)};
    // Over all 529 ordered pairs, a result of zero must mean the same pointer, and swapping the
    // arguments must flip the sign.
    for (Type* a : all) {
        for (Type* b : all) {
            int r = CompareTypes(a, b, false, false);
            // The marked and unmarked alias differ only in the mark, which the
            // order does not look at.
            bool sameAlias = a != b && a->GetKind() == TypeKind::Alias &&
                             b->GetKind() == TypeKind::Alias &&
                             a->GetAliasedType() == b->GetAliasedType();
            if (!sameAlias) {
                EXPECT_EQ(r == 0, a == b) << ToDebugString(a) << " vs " << ToDebugString(b);
            }
            int back = CompareTypes(b, a, false, false);
            EXPECT_EQ((r > 0) - (r < 0), -((back > 0) - (back < 0)));
        }
    }
}

TEST_F(TypeTest, CompareNamesIsSignedBytewise) {
    EXPECT_EQ(CompareNames("a", "a"), 0);
    EXPECT_EQ(CompareNames("a", "b"), -1);
    EXPECT_EQ(CompareNames("b", "a"), 1);
    EXPECT_EQ(CompareNames("", "a"), -1);
    // Bytes compare as signed chars, so 0xff counts as -1 and sorts before 0x01. The empty name
    // sorts first, and here the results are exactly -1, 0 or 1.
    EXPECT_EQ(CompareNames("\xff", "\x01"), -1);
}

}  // namespace
}  // namespace Qor::IR
