/*
 * Checks that ExpressionPaths gives each expression its own path even when two expressions have
 * the same ordinal. Here one expression comes from each of two managers with equal ordinals, and a
 * dereference sits over a chain of 6000 additions. The test asks for locations and pointees in two
 * rounds, with Forget between them, and checks that the answers do not change.
 */
#include "host/paths/ExpressionPaths.h"

#include <gtest/gtest.h>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "host/paths/PathTable.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Host {
namespace {

using IR::Operator;
using Utility::RefPtr;

// Expressions whose ordinals share a slot (two managers; one tree spanning
// more ordinals than there are slots) keep their own paths.
TEST(ExpressionPathsTest, ExpressionsSharingASlotKeepTheirOwnPaths) {
    auto mine = RefPtr<IR::ExpressionManager>::Adopt(IR::CreateExpressionManager());
    auto theirs = RefPtr<IR::ExpressionManager>::Adopt(IR::CreateExpressionManager());
    IR::TypeManager& types = *mine->GetTypeManager();
    IR::Type* pointer = types.MakePointer(IR::TypeKind::Pointer, types.GetInt());
    IR::Symbol* p =
        mine->GetLocalSymbolManager()->MakeVariable("p", IR::SymbolKind::Local, pointer, nullptr);
    IR::Symbol* q =
        theirs->GetLocalSymbolManager()->MakeVariable("q", IR::SymbolKind::Local, nullptr, nullptr);
    IR::Expression* usesP = mine->MakeSymbol(p);
    IR::Expression* usesQ = theirs->MakeSymbol(q);
    // The two managers number their first symbol expressions alike, which is the clash the test
    // needs; if this failed, the rest would prove nothing.
    ASSERT_EQ(usesP->GetOrdinal(), usesQ->GetOrdinal());

    // *(p + 1 + 1 + ... + 1), 6000 additions: points where p points.
    IR::Expression* sum = mine->MakeSymbol(p);
    for (int i = 0; i < 6000; ++i) {
        // Each step wraps the previous sum, so the tree ends up more than 6000 expressions deep
        // and spans more ordinals than there are slots.
        sum = mine->MakeBinary(Operator::Plus, sum, mine->MakeIntegerConstant(1, types.GetInt()),
                               pointer);
    }
    IR::Expression* star = mine->MakeUnary(Operator::Dereference, sum, types.GetInt());

    PathTable table;
    ExpressionPaths paths(table);
    // The second round runs after Forget, so the same answers must be rebuilt from a fresh start
    // rather than taken from what the first round left behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(paths.GetLocation(usesP), table.MakeRoot(p));
        EXPECT_EQ(paths.GetLocation(usesQ), table.MakeRoot(q));
        const Qorx::PathExpr pointee = paths.GetPointee(usesP);
        EXPECT_TRUE(pointee.IsValid());
        // Dereferencing p plus any whole offset names the same place as *p, so the location of
        // star equals p's pointee.
        EXPECT_EQ(paths.GetLocation(star), pointee);
        EXPECT_EQ(paths.GetPointee(sum), pointee);
        // This asks again after the deep walks over star and sum, whose ordinals share slots with
        // usesP.
        EXPECT_EQ(paths.GetLocation(usesP), table.MakeRoot(p));  // still kept
        paths.Forget();
    }
}

}  // namespace
}  // namespace Qor::Host
