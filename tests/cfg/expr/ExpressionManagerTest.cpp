/*
 * Tests ExpressionManager: how it wires its type and symbol managers, routes symbols to them,
 * builds expressions with their payload and type, changes them with SetType and
 * SetTemporaryBinding, and copies them with Rebuild. Most tests use the fixture's manager; the
 * construction tests make their own to see what happens with given or absent collaborators. Misuse
 * shows up in two ways: failed internal checks throw RukException and are matched by condition
 * text through InternalError, while null required arguments end the process and are checked as
 * death tests. CountingManager shows that Rebuild makes its binary and unary copies through the
 * virtual factories.
 */
#include "cfg/expr/ExpressionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ExpressionFixture.h"
#include "cfg/expr/C_ExpressionManager.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IR {
namespace {

using Utility::RefPtr;
using Utility::RukException;

using ExpressionManagerTest = Testing::ExpressionFixture;

// The condition text of the internal error `action` raises.
std::string InternalError(const std::function<void()>& action) {
    // Cleared first so a condition left by an earlier check cannot be returned.
    Utility::ClearLastAssertion();
    try {
        action();
    } catch (const RukException&) {
        return Utility::LastAssertion().condition;
    }
    // Returned when the action finishes normally, so a missing failure shows up as a text
    // mismatch.
    return "(no internal error)";
}

TEST(ExpressionManagerConstructionTest, NullCollaboratorsAreReplacedAndRegistered) {
    // With no arguments the manager makes its own type manager and two symbol managers.
    auto em = RefPtr<ExpressionManager>::Adopt(CreateExpressionManager());
    ASSERT_NE(em->GetTypeManager(), nullptr);
    ASSERT_NE(em->GetGlobalSymbolManager(), nullptr);
    ASSERT_NE(em->GetLocalSymbolManager(), nullptr);
    // Global and local symbols live in different managers, and the type manager shares the local
    // one.
    EXPECT_NE(em->GetGlobalSymbolManager(), em->GetLocalSymbolManager());
    EXPECT_EQ(em->GetTypeManager()->GetLocalSymbolManager(), em->GetLocalSymbolManager());
    // Both symbol managers point back at the manager that made them.
    EXPECT_EQ(em->GetGlobalSymbolManager()->GetExpressionManager(), em.get());
    EXPECT_EQ(em->GetLocalSymbolManager()->GetExpressionManager(), em.get());
}

TEST(ExpressionManagerConstructionTest, GivenCollaboratorsAreSharedAndOutliveTheManager) {
    auto global = RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    auto local = RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    auto types = RefPtr<TypeManager>::Adopt(CreateTypeManager(global.get()));
    {
        auto first = RefPtr<ExpressionManager>::Adopt(
            CreateExpressionManager(types.get(), global.get(), local.get()));
        EXPECT_EQ(first->GetTypeManager(), types.get());
        EXPECT_EQ(first->GetGlobalSymbolManager(), global.get());
        EXPECT_EQ(first->GetLocalSymbolManager(), local.get());
        // A given local symbol manager is registered with the first manager built over it.
        EXPECT_EQ(local->GetExpressionManager(), first.get());
        // A second manager over the same symbols leaves the registration alone.
        auto second = RefPtr<ExpressionManager>::Adopt(
            CreateExpressionManager(types.get(), global.get(), local.get()));
        // The second manager does not take that registration over.
        EXPECT_EQ(local->GetExpressionManager(), first.get());
        first->MakeSymbol(local->MakeVariable("x", SymbolKind::Local, types->GetInt(), nullptr));
    }
    // The managers are gone; the symbol managers are ours and do not point at them.
    EXPECT_EQ(global->GetExpressionManager(), nullptr);
    EXPECT_EQ(local->GetExpressionManager(), nullptr);
    EXPECT_NE(local->Find("x", SymbolKind::Local), nullptr);
}

TEST_F(ExpressionManagerTest, SymbolManagerByKind) {
    SymbolManager* local = em.GetLocalSymbolManager();
    SymbolManager* global = em.GetGlobalSymbolManager();
    // A null symbol and local kinds such as parameters and temporaries go to the local manager,
    // functions and global variables to the global one, fields to the type manager's symbol
    // manager.
    EXPECT_EQ(em.GetSymbolManager(nullptr), local);
    EXPECT_EQ(em.GetSymbolManager(Variable("p", Int(), SymbolKind::Parameter)), local);
    EXPECT_EQ(em.GetSymbolManager(Variable("t", Int(), SymbolKind::Temporary)), local);
    EXPECT_EQ(em.GetSymbolManager(global->MakeFunction("f", nullptr, nullptr)), global);
    EXPECT_EQ(
        em.GetSymbolManager(global->MakeVariable("g", SymbolKind::GlobalVariable, Int(), nullptr)),
        global);
    EXPECT_EQ(em.GetSymbolManager(FieldSymbol("S::f")), types.GetSymbolManager());
}

TEST_F(ExpressionManagerTest, FindSymbolFindsOrMakesMemoryLocationsOnly) {
    // FindSymbol makes a missing symbol in the matching manager and returns the same symbol on
    // later calls.
    Symbol* f = em.FindSymbol("f", SymbolKind::Function, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetKind(), SymbolKind::Function);
    EXPECT_EQ(em.GetGlobalSymbolManager()->Find("f", SymbolKind::Function), f);
    Symbol* g = em.FindSymbol("g", SymbolKind::GlobalVariable, Int());
    EXPECT_EQ(g->GetKind(), SymbolKind::GlobalVariable);
    Symbol* t = em.FindSymbol("t", SymbolKind::Temporary, Int());
    EXPECT_EQ(t->GetKind(), SymbolKind::Temporary);
    EXPECT_EQ(em.FindSymbol("t", SymbolKind::Temporary, Int()), t);
    EXPECT_EQ(em.GetLocalSymbolManager()->Find("t", SymbolKind::Temporary), t);
    // Type names, fields, Member2 and an unlisted kind value are not memory locations and fail an
    // internal check.
    for (SymbolKind kind : {SymbolKind::TypeName, SymbolKind::Field, SymbolKind::Member2,
                            static_cast<SymbolKind>(10)}) {
        EXPECT_EQ(InternalError([&] { em.FindSymbol("x", kind, nullptr); }),
                  "!\"ExpressionManager::Find cannot handle non-memory locations\"");
    }
}

TEST_F(ExpressionManagerTest, FactoriesFillTheirPayload) {
    Symbol* a = Variable("a", Int());
    Expression* sym = em.MakeSymbol(a);
    EXPECT_EQ(sym->GetKind(), Operator::Symbol);
    EXPECT_EQ(sym->GetSymbol(), a);
    // A symbol expression takes its type from the symbol.
    EXPECT_EQ(sym->GetType(), Int());

    Symbol* field = FieldSymbol("S::f", 2);
    Expression* fieldExpr = em.MakeField(field);
    EXPECT_EQ(fieldExpr->GetSymbol(), field);
    // A field expression carries the symbol but no type.
    EXPECT_EQ(fieldExpr->GetType(), nullptr);

    // The explicit length keeps the embedded NUL, and the stored string keeps it too.
    Expression* text = em.MakeString(std::string_view("a\0b", 3));
    EXPECT_EQ(text->GetStringValue(), std::string_view("a\0b", 3));
    Expression* wide = em.MakeWideString(u"w\u00e9");
    EXPECT_EQ(wide->GetWideStringValue(), u"w\u00e9");

    Expression* parameter = em.MakeCalleeParameter(3, Int());
    EXPECT_EQ(parameter->GetKind(), Operator::CalleeParameter);
    EXPECT_EQ(parameter->GetParameterIndex(), 3u);
    EXPECT_EQ(parameter->GetType(), Int());

    Expression* unbound = em.MakeUnboundReference("later", Int());
    EXPECT_EQ(unbound->GetName(), "later");

    Expression* member = em.MakeMemberAccess(Operator::Arrow, sym, field, Int());
    EXPECT_EQ(member->GetKind(), Operator::Arrow);
    EXPECT_EQ(member->GetSymbol(), field);
    EXPECT_EQ(member->GetChild(0), sym);

    Expression* catchTest = em.MakeCatchTest(sym, types.GetChar());
    // A catch test is typed bool and keeps the tested type as a separate type operand.
    EXPECT_EQ(catchTest->GetType(), types.GetBool());
    EXPECT_EQ(catchTest->GetTypeOperand(), types.GetChar());

    Expression* cast = em.MakeDynamicCast(sym, types.GetLong());
    // A dynamic cast keeps its target as type operand and gets no result type.
    EXPECT_EQ(cast->GetType(), nullptr);
    EXPECT_EQ(cast->GetTypeOperand(), types.GetLong());

    Expression* typeId = em.MakeStaticTypeId(Int());
    EXPECT_EQ(typeId->GetTypeOperand(), Int());
    EXPECT_EQ(typeId->GetChildCount(), 0u);

    Expression* question = em.MakeQuestion(sym, Const(1), Const(2));
    EXPECT_EQ(question->GetChildCount(), 3u);
    // The conditional's three operands become its children and it gets no type.
    EXPECT_EQ(question->GetType(), nullptr);

    Expression* elements[] = {Const(1), Const(2)};
    Expression* init = em.MakeStructInit(elements, Int());
    // The struct initialiser keeps the given element pointers as its children.
    EXPECT_EQ(init->GetChild(1), elements[1]);
    EXPECT_EQ(init->GetType(), Int());
}

TEST_F(ExpressionManagerTest, AssignmentBuilders) {
    Symbol* a = Variable("a", Int());
    Expression* same = em.MakeAssignToSymbol(a, Const(1));
    EXPECT_EQ(same->GetKind(), Operator::Assign);
    // The assignment takes the symbol's type when the value has the same type; with a long value
    // it gets none.
    EXPECT_EQ(same->GetType(), Int());
    EXPECT_EQ(same->GetChild(0)->GetSymbol(), a);
    EXPECT_EQ(em.MakeAssignToSymbol(a, Const(1, types.GetLong()))->GetType(), nullptr);

    // The constant is built with the symbol's type, so both sides are int.
    Expression* constant = em.MakeAssignConstant(a, -4);
    EXPECT_EQ(constant->GetType(), Int());
    EXPECT_EQ(constant->GetChild(1)->GetIntegerValue(), -4);
    EXPECT_EQ(constant->GetChild(1)->GetType(), Int());

    // A plain MakeAssign gets no derived type.
    EXPECT_EQ(em.MakeAssign(Sym("x"), Const(0))->GetType(), nullptr);
}

TEST_F(ExpressionManagerTest, AddressTypeDefaultsToPointerToOperandOrElement) {
    Type* pointerToInt = types.MakePointer(TypeKind::Pointer, Int());
    // Without an explicit type the address points to the operand's type, or to the element type
    // for an array, so both give int*; the equality relies on MakePointer returning the same Type
    // for the same request.
    EXPECT_EQ(em.MakeAddress(Sym("i"), nullptr)->GetType(), pointerToInt);
    EXPECT_EQ(em.MakeAddress(Sym("arr", types.MakeArray(Int(), 10)), nullptr)->GetType(),
              pointerToInt);
    EXPECT_EQ(em.MakeAddress(Sym("i"), types.GetVoid())->GetType(), types.GetVoid());
    // An explicit type is kept as given, and an untyped operand gives an untyped address.
    EXPECT_EQ(em.MakeAddress(em.MakeCurrentException(), nullptr)->GetType(), nullptr);
}

TEST_F(ExpressionManagerTest, MemberAccessIsDotOrArrowOnly) {
    EXPECT_EQ(InternalError(
                  [&] { em.MakeMemberAccess(Operator::Index, Sym("s"), FieldSymbol("f"), Int()); }),
              "op == Operator::Dot");
}

TEST_F(ExpressionManagerTest, RequiredArgumentsStopTheProcess) {
    Expression* a = Sym("a");
    // These null arguments end the process rather than throwing, so each runs as a death test
    // accepting any message.
    EXPECT_DEATH(em.MakeSymbol(nullptr), "");
    EXPECT_DEATH(em.MakeField(nullptr), "");
    EXPECT_DEATH(em.MakeUnary(Operator::Negate, nullptr, nullptr), "");
    EXPECT_DEATH(em.MakeBinary(Operator::Plus, a, nullptr, nullptr), "");
    EXPECT_DEATH(em.MakeMemberAccess(Operator::Dot, a, nullptr, nullptr), "");
    EXPECT_DEATH(em.MakeDynamicCast(a, nullptr), "");
    EXPECT_DEATH(em.MakeStaticTypeId(nullptr), "");
    EXPECT_DEATH(em.MakeQuestion(a, a, nullptr), "");
    EXPECT_DEATH(em.SetType(nullptr, Int()), "");
}

TEST_F(ExpressionManagerTest, SetTypeAndTemporaryBindingChangeTheRecord) {
    Expression* a = Sym("a");
    Expression* value = Const(3);
    // SetType changes the expression in place and returns it.
    EXPECT_EQ(em.SetType(a, types.GetLong()), a);
    EXPECT_EQ(a->GetType(), types.GetLong());
    // With false the bound expression is marked as not defining; null with true clears both the
    // value and the mark.
    EXPECT_EQ(em.SetTemporaryBinding(a, value, false), a);
    EXPECT_EQ(a->GetTemporaryValue(), value);
    EXPECT_TRUE(a->HasTemporaryValue());
    EXPECT_TRUE(a->IsNotDefiningOccurrence());
    em.SetTemporaryBinding(a, nullptr, true);
    EXPECT_FALSE(a->HasTemporaryValue());
    EXPECT_FALSE(a->IsNotDefiningOccurrence());
}

TEST_F(ExpressionManagerTest, RebuildMakesANewExpressionWithTheSamePayload) {
    Expression* a = Sym("a");
    Expression* b = Sym("b");
    Expression* sum = em.MakeBinary(Operator::Minus, a, b, types.GetLong());
    // With no new children the copy reuses the original children; a list replaces them in order.
    Expression* copy = em.Rebuild(sum, {});
    EXPECT_NE(copy, sum);
    EXPECT_EQ(copy->GetKind(), Operator::Minus);
    EXPECT_EQ(copy->GetType(), types.GetLong());
    EXPECT_EQ(copy->GetChild(0), a);
    EXPECT_EQ(copy->GetChild(1), b);

    Expression* swapped[] = {b, a};
    Expression* other = em.Rebuild(sum, swapped);
    EXPECT_EQ(other->GetChild(0), b);
    EXPECT_EQ(other->GetChild(1), a);

    Expression* floating = em.Rebuild(em.MakeFloatConstant(0.25), {});
    EXPECT_TRUE(floating->IsFloatConstant());
    EXPECT_EQ(floating->GetFloatValue(), 0.25);
    // A float constant built without a type stays untyped in the copy.
    EXPECT_EQ(floating->GetType(), nullptr);

    Expression* cast = em.MakeUnary(Operator::ReinterpretCast, a, Int(), CastKind::Pointer);
    Expression* castCopy = em.Rebuild(cast, {});
    // The cast kind is part of the payload the copy keeps.
    EXPECT_EQ(castCopy->GetCastKind(), CastKind::Pointer);
    EXPECT_EQ(castCopy->GetType(), Int());

    Symbol* field = FieldSymbol("S::f");
    Expression* member = em.Rebuild(em.MakeMemberAccess(Operator::Dot, a, field, Int()), {});
    EXPECT_EQ(member->GetKind(), Operator::Dot);
    EXPECT_EQ(member->GetSymbol(), field);

    Expression* catchCopy = em.Rebuild(em.MakeCatchTest(a, types.GetChar()), {});
    EXPECT_EQ(catchCopy->GetTypeOperand(), types.GetChar());

    Expression* dynamicCopy = em.Rebuild(em.MakeDynamicCast(a, types.GetLong()), {});
    EXPECT_EQ(dynamicCopy->GetTypeOperand(), types.GetLong());
    // A dynamic cast built as a plain unary expression has no type operand.
    Expression* plainDynamic = em.Rebuild(em.MakeUnary(Operator::DynamicCast, a, Int()), {});
    EXPECT_EQ(plainDynamic->GetKind(), Operator::DynamicCast);
    EXPECT_EQ(plainDynamic->GetType(), Int());

    // Leaves with each kind of payload: the copy matches every accessor, including those its kind
    // does not use.
    for (Expression* leaf :
         {em.MakeString("s"), em.MakeParameter(2, Int()), em.MakeUnboundReference("u", Int()),
          em.MakeStaticTypeId(Int()), em.MakeNop(), em.MakeCurrentException(),
          em.MakeInexpressible(Int()), em.MakeReturnValue(Int())}) {
        Expression* rebuilt = em.Rebuild(leaf, {});
        EXPECT_NE(rebuilt, leaf);
        EXPECT_EQ(rebuilt->GetKind(), leaf->GetKind());
        EXPECT_EQ(rebuilt->GetType(), leaf->GetType());
        EXPECT_EQ(rebuilt->GetStringValue(), leaf->GetStringValue());
        EXPECT_EQ(rebuilt->GetParameterIndex(), leaf->GetParameterIndex());
        EXPECT_EQ(rebuilt->GetName(), leaf->GetName());
        EXPECT_EQ(rebuilt->GetTypeOperand(), leaf->GetTypeOperand());
    }
    // A null expression rebuilds to null.
    EXPECT_EQ(em.Rebuild(nullptr, {}), nullptr);
}

TEST_F(ExpressionManagerTest, RebuildDropsLateTypeAndBinding) {
    Expression* a = Sym("a");
    em.SetType(a, types.GetLong());
    em.SetTemporaryBinding(a, Const(1), false);
    // The copy is made afresh from the symbol, so it takes the symbol's int type and no binding,
    // dropping what SetType and SetTemporaryBinding added.
    Expression* copy = em.Rebuild(a, {});
    EXPECT_EQ(copy->GetType(), Int());
    EXPECT_FALSE(copy->HasTemporaryValue());
    EXPECT_FALSE(copy->IsNotDefiningOccurrence());
}

TEST_F(ExpressionManagerTest, RebuildInternalErrors) {
    Expression* a = Sym("a");
    Expression* sum = Bin(Operator::Plus, a, a);
    Expression* one[] = {a};
    // Replacement children must match the child count; one child for a binary expression fails the
    // check.
    EXPECT_EQ(InternalError([&] { em.Rebuild(sum, one); }),
              "newChildren.empty() || expr->GetChildCount() == newChildren.size()");
    Expression* odd = Const(1);
    // A kind value with no case in Rebuild fails its internal check.
    odd->MutableFields().kind = static_cast<Operator>(71);
    EXPECT_EQ(InternalError([&] { em.Rebuild(odd, {}); }), "!\"Unexpected operator\"");
}

// Sees every binary and unary expression its base makes.
class CountingManager : public C_ExpressionManager {
public:
    CountingManager() : C_ExpressionManager(nullptr, nullptr, nullptr) {}
    // Counts the call, then builds through the base factory so the result is unchanged.
    Expression* MakeBinary(Operator op, Expression* left, Expression* right, Type* type) override {
        ++binaryCalls;
        return C_ExpressionManager::MakeBinary(op, left, right, type);
    }
    Expression* MakeUnary(Operator op, Expression* operand, Type* type,
                          CastKind castKind) override {
        ++unaryCalls;
        return C_ExpressionManager::MakeUnary(op, operand, type, castKind);
    }
    int binaryCalls = 0;
    int unaryCalls = 0;
};

TEST(ExpressionManagerRebuildTest, GoesThroughTheOverridableFactories) {
    auto em = RefPtr<CountingManager>::Adopt(new CountingManager);
    Expression* c = em->MakeIntegerConstant(1, nullptr);
    Expression* sum = em->MakeBinary(Operator::Index, c, c, nullptr);
    Expression* negated = em->MakeUnary(Operator::BitNot, c, nullptr, CastKind::None);
    // Reset so only the calls made by Rebuild are counted.
    em->binaryCalls = em->unaryCalls = 0;
    em->Rebuild(sum, {});
    em->Rebuild(negated, {});
    EXPECT_EQ(em->binaryCalls, 1);
    EXPECT_EQ(em->unaryCalls, 1);
    // Worked count: the constant, the sum, the negation and the two copies make 5 expressions.
    EXPECT_EQ(em->GetExpressionCount(), 5u);
}

}  // namespace
}  // namespace Qor::IR
