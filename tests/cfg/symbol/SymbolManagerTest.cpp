/*
 * Tests the symbol manager, which interns symbols on their name, kind, type and context, so
 * repeating the same arguments returns the same pointer. The fixture pairs a fresh type manager,
 * used only to supply types, with a separate symbol manager. The tests cover interning of
 * functions, variables, fields, members and type symbols, together with the kind queries and the
 * internal error on a wrong variable kind. They also cover empty names, Find by kind partition,
 * the setters and their checks, and the links to an auxiliary object and an expression manager.
 */
#include "cfg/symbol/SymbolManager.h"

#include <gtest/gtest.h>

#include "cfg/symbol/Auxiliary.h"
#include "cfg/type/TypeManager.h"
#include "tests/cfg/type/InternalError.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {
namespace {

using Testing::InternalErrorOf;

class SymbolManagerTest : public ::testing::Test {
protected:
    // Types come from their own manager; the symbols below only hold pointers to them.
    Utility::RefPtr<TypeManager> types_ = Utility::RefPtr<TypeManager>::Adopt(CreateTypeManager());
    Utility::RefPtr<SymbolManager> symbols_ =
        Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    SymbolManager& sm() { return *symbols_; }
    Type* Int() { return types_->GetInt(); }
};

TEST_F(SymbolManagerTest, SameArgumentsGiveTheSameSymbol) {
    Symbol* f = sm().MakeFunction("f", nullptr, nullptr);
    Symbol* g = sm().MakeFunction("g", nullptr, nullptr);
    Type* ft = types_->MakeFunction(TypeKind::Function, Int(), {});
    EXPECT_EQ(sm().MakeFunction("f", nullptr, nullptr), f);
    // A trailing NUL in the name is ignored, so this interns to the same symbol as plain "f".
    EXPECT_EQ(sm().MakeFunction(std::string_view("f\0", 2), nullptr, nullptr), f);
    EXPECT_NE(sm().MakeFunction("f", ft, nullptr), f);  // same name, other type

    // Locals of different functions stay apart.
    Symbol* xf = sm().MakeVariable("x", SymbolKind::Local, Int(), f);
    Symbol* xg = sm().MakeVariable("x", SymbolKind::Local, Int(), g);
    EXPECT_NE(xf, xg);
    EXPECT_EQ(sm().MakeVariable("x", SymbolKind::Local, Int(), f), xf);
    // The kind is part of the key, so a parameter named x in f is a distinct symbol from the local
    // x.
    EXPECT_NE(sm().MakeVariable("x", SymbolKind::Parameter, Int(), f), xf);
    EXPECT_EQ(xf->GetContext(), f);

    Type* a = types_->MakeCSU(TypeKind::Class, "A");
    Type* b = types_->MakeCSU(TypeKind::Class, "B");
    Symbol* ax = sm().MakeField(a, Int(), "x", 0);
    EXPECT_EQ(sm().MakeField(a, Int(), "x", 0), ax);
    EXPECT_NE(sm().MakeField(b, Int(), "x", 0), ax);
    // The offset is part of the key; the context of a field is its class's name symbol, not the
    // type itself.
    EXPECT_NE(sm().MakeField(a, Int(), "x", 4), ax);
    EXPECT_EQ(ax->GetContext(), a->GetSymbol());
    EXPECT_EQ(ax->GetMemberValue(), 0u);

    Symbol* m = sm().MakeMember(SymbolKind::Member1, "m", 7);
    EXPECT_EQ(sm().MakeMember(SymbolKind::Member1, "m", 7), m);
    EXPECT_NE(sm().MakeMember(SymbolKind::Member2, "m", 7), m);
    EXPECT_EQ(m->GetMemberValue(), 7u);

    Symbol* t = sm().MakeTypeSymbol("T", Int(), nullptr);
    EXPECT_EQ(sm().MakeTypeSymbol("T\0", Int(), nullptr), t);
    EXPECT_EQ(t->GetKind(), SymbolKind::TypeName);
    EXPECT_EQ(t->GetName(), "T");
    EXPECT_EQ(t->GetOwner(), &sm());
}

TEST_F(SymbolManagerTest, KindsAndQueries) {
    struct {
        SymbolKind kind;
        // A pointer to a const member function, called through ->* below, so one loop checks each
        // kind against its own query.
        bool (Symbol::*query)() const;
    } rows[] = {
        {SymbolKind::GlobalVariable, &Symbol::IsGlobalVariable},
        {SymbolKind::Parameter, &Symbol::IsParameter},
        {SymbolKind::Return, &Symbol::IsReturn},
        {SymbolKind::Local, &Symbol::IsLocal},
        {SymbolKind::Temporary, &Symbol::IsTemporary},
    };
    for (const auto& row : rows) {
        Symbol* s = sm().MakeVariable("v", row.kind, Int(), nullptr);
        EXPECT_EQ(s->GetKind(), row.kind);
        EXPECT_TRUE((s->*row.query)());
        EXPECT_FALSE(s->IsFunction());
        EXPECT_FALSE(s->IsField());
        EXPECT_EQ(s->GetType(), Int());
    }
    EXPECT_TRUE(sm().MakeFunction("f", nullptr, nullptr)->IsFunction());
    EXPECT_TRUE(sm().MakeField(nullptr, Int(), "x", 0)->IsField());
    for (SymbolKind wrong :
         {SymbolKind::Function, SymbolKind::TypeName, SymbolKind::Field, SymbolKind::Member1,
          SymbolKind::Member2, static_cast<SymbolKind>(10)}) {
        EXPECT_EQ(InternalErrorOf([&] { sm().MakeVariable("v", wrong, Int(), nullptr); }),
                  "(\"Unexpected variable kind\", false)");
    }
    // Only the fact that some internal error is raised is checked here; its condition text is not
    // fixed.
    EXPECT_NE(InternalErrorOf([&] { sm().MakeMember(SymbolKind::Local, "m", 0); }), "<none>");
}

TEST_F(SymbolManagerTest, EmptyNameHasNoNameAndNoDisplayName) {
    // An empty name sets neither record flag, so the symbol has no stored name and no display
    // name.
    Symbol* s = sm().MakeVariable("", SymbolKind::Temporary, Int(), nullptr);
    EXPECT_FALSE(s->Record().hasName);
    EXPECT_FALSE(s->Record().hasDisplayName);
    EXPECT_EQ(s->GetName(), "");
    Symbol* t = sm().MakeVariable("#temp#3", SymbolKind::Temporary, Int(), nullptr);
    EXPECT_TRUE(t->Record().hasName);
    EXPECT_TRUE(t->Record().hasDisplayName);
    EXPECT_EQ(t->GetDisplayName(), "temp");
}

// Find looks up the name among the kinds sharing the requested kind's partition and returns the
// first symbol made there. A Function lookup finds the global g, a Temporary lookup finds the
// local l, and a Field lookup finds the type symbol t.
TEST_F(SymbolManagerTest, FindLooksInThePartitionOfTheKind) {
    Symbol* g = sm().MakeVariable("n", SymbolKind::GlobalVariable, Int(), nullptr);
    Symbol* l = sm().MakeVariable("n", SymbolKind::Local, Int(), nullptr);
    Symbol* t = sm().MakeTypeSymbol("n", Int(), nullptr);
    // The char local is a distinct fourth symbol, as the count below shows, but the earlier int
    // local wins in Find.
    sm().MakeVariable("n", SymbolKind::Local, types_->GetChar(), nullptr);  // later: not found
    EXPECT_EQ(sm().Find("n", SymbolKind::Function), g);
    EXPECT_EQ(sm().Find("n", SymbolKind::GlobalVariable), g);
    EXPECT_EQ(sm().Find("n", SymbolKind::Temporary), l);
    EXPECT_EQ(sm().Find("n", SymbolKind::Field), t);
    EXPECT_EQ(sm().Find("m", SymbolKind::Local), nullptr);
    EXPECT_EQ(sm().GetSymbolCount(), 4u);
    // The out-of-range kind 12 raises an internal error instead of picking a partition.
    EXPECT_NE(InternalErrorOf([&] { sm().Find("n", static_cast<SymbolKind>(12)); }), "<none>");
}

TEST_F(SymbolManagerTest, SettersAndTheirChecks) {
    Symbol* f = sm().MakeFunction("f", nullptr, nullptr);
    Symbol* base = sm().MakeFunction("base", nullptr, nullptr);
    sm().SetFunctionKind(f, 2);
    EXPECT_EQ(f->GetFunctionKind(), 2u);

    // A target is allowed only with Override, so this call fails and leaves the kind None and the
    // target null.
    EXPECT_EQ(InternalErrorOf([&] { sm().SetVirtualKind(f, VirtualKind::Virtual, base); }),
              "!target || vk == VirtualKind::Override");
    EXPECT_EQ(f->GetVirtualKind(), VirtualKind::None);
    EXPECT_EQ(f->GetOverrideTarget(), nullptr);

    // Pure on a function without a virtual kind records it.
    Symbol* p = sm().MakeFunction("p", nullptr, nullptr);
    EXPECT_EQ(sm().SetVirtualKind(p, VirtualKind::Pure, nullptr), VirtualKind::Pure);
    EXPECT_EQ(p->GetVirtualKind(), VirtualKind::Pure);

    EXPECT_EQ(sm().SetVirtualKind(f, VirtualKind::Override, base), VirtualKind::Override);
    EXPECT_EQ(f->GetOverrideTarget(), base);
    // Pure keeps what is already recorded, target included.
    EXPECT_EQ(sm().SetVirtualKind(f, VirtualKind::Pure, nullptr), VirtualKind::Override);
    EXPECT_EQ(f->GetVirtualKind(), VirtualKind::Override);
    EXPECT_EQ(f->GetOverrideTarget(), base);
    // Any other kind replaces it and drops the target.
    EXPECT_EQ(sm().SetVirtualKind(f, VirtualKind::Virtual, nullptr), VirtualKind::Virtual);
    EXPECT_EQ(f->GetOverrideTarget(), nullptr);

    // The value 1 << 40 checks that the extra word holds more than 32 bits.
    sm().SetExtraWord(f, 1ull << 40);
    sm().SetExtraNumber(f, 9);
    sm().SetFlagA(f, true);
    sm().SetFlagB(f, true);
    sm().SetFlagC(f, true);
    sm().SetTextProperty(f, "text");
    sm().AddAnnotation(f, Annotation{"_In_"});
    EXPECT_EQ(f->GetExtraWord(), 1ull << 40);
    EXPECT_EQ(f->GetExtraNumber(), 9u);
    EXPECT_TRUE(f->Record().flagA && f->Record().flagB && f->Record().flagC);
    EXPECT_EQ(f->Record().textProperty, "text");
    ASSERT_EQ(f->GetAnnotations().size(), 1u);
    EXPECT_EQ(f->GetAnnotations()[0].name, "_In_");
    // Setters do not change what the symbol is interned on.
    EXPECT_EQ(sm().MakeFunction("f", nullptr, nullptr), f);

    // A null symbol passed to a setter raises an internal error.
    EXPECT_EQ(InternalErrorOf([&] { sm().SetFunctionKind(nullptr, 1); }), "symbol");
}

TEST_F(SymbolManagerTest, ManagerLinks) {
    Auxiliary aux;
    // This manager is created without a RefPtr, so the test must release its one reference itself.
    SymbolManager* withAux = CreateSymbolManager(&aux);
    EXPECT_EQ(withAux->GetAuxiliary(), &aux);
    EXPECT_EQ(withAux->GetExpressionManager(), nullptr);
    auto* em = reinterpret_cast<ExpressionManager*>(&aux);  // never dereferenced
    withAux->SetExpressionManager(em);
    EXPECT_EQ(withAux->GetExpressionManager(), em);
    // Release returns zero, so the creation reference was the only one and the manager is gone
    // after this line.
    EXPECT_EQ(withAux->Release(), 0u);
    // A manager created without an auxiliary object reports null.
    EXPECT_EQ(sm().GetAuxiliary(), nullptr);
}

}  // namespace
}  // namespace Qor::IR
