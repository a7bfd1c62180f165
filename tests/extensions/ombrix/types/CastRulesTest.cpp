// The type checker's cast rules through the real plug-in: which casts are
// reported, where casts are looked for, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfg/expr/Expression.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"
#include "tests/extensions/ombrix/types/CastCases.h"

namespace Qor::Ombrix::Testing {
namespace {

using namespace Casts;

// A fixture with one CheckerHost for each test.
class CastRulesTest : public ::testing::Test {
protected:
    // Runs every case against the types extension and compares the reports each one returns.
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kTypesExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(CastRulesTest, WhichCastsAreReported) {
    Expect(CastKindCases());
}

TEST_F(CastRulesTest, ACStyleCastThatRemovesConstAndDowncastsIsReportedOnce) {
    Expect(CStyleCastCases());
}

TEST_F(CastRulesTest, WhereCastsAreLookedFor) {
    Expect(CastPlacementCases());
}

TEST_F(CastRulesTest, NodesWithoutAUsableLocationReportNoCasts) {
    Expect(CastLocationCases());
}

// Checks that a 100000-level expression tree is walked and its one cast still reported, which a
// deeply recursive walk could fail to do.
TEST_F(CastRulesTest, DeepExpressionTreesAreWalkedWithoutRecursion) {
    FunctionBuilder b;
    Classes c(b);
    IR::Expression* e = Cast(b, Operator::ReinterpretCast, b.Sym(c.pInt), c.basePtr);
    for (int level = 0; level < 100000; ++level) {
        // Even levels dereference to Base and odd levels take the address back to Base*; level
        // 99999 is odd, so the tree ends as a Base* that can be assigned to pBase.
        e = level % 2 == 0 ? b.Unary(Operator::Dereference, e, c.base) : b.AddressOf(e, c.basePtr);
    }
    IR::CfgNode* node = b.Statement(b.Assign(b.Sym(c.pBase), e));
    // Finish must run before the graph is handed to the checker.
    b.Finish();
    // RunTypes runs only the types checker, and the single cast deep inside the assignment is
    // expected to be reported at the assignment's node.
    EXPECT_EQ(host_.RunTypes(b.Graph()), (std::vector<Report>{Reinterpret(node)}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
