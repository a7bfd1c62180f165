// The bounds checker through the real plug-in: traversal and report order,
// pointer arithmetic, indexing and decay, each as a table of small functions
// and the reports expected for them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "tests/extensions/ombrix/bounds/BoundsCases.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing {
namespace {

using namespace Bounds;

class BoundsCheckerTest : public ::testing::Test {
protected:
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kBoundsExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(BoundsCheckerTest, OpensTheFunctionAndWalksNodesInTopoOrder) {
    Expect(BoundsTraversalCases());
}

TEST_F(BoundsCheckerTest, CallsBeginFunctionOnlyEvenWithoutNodes) {
    FunctionBuilder b;
    Names n(b);
    b.Statement(PointerPlus(b, n));
    IR::Cfg& cfg = b.Finish();
    std::vector<IR::CfgNode*> nodes;
    nodes.swap(cfg.nodes_);
    const std::vector<Report> reports = host_.RunBounds(cfg);
    cfg.nodes_.swap(nodes);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(host_.GetSiteCalls(),
              (std::vector<std::string>{"Begin TypesProfileXtension", "End TypesProfileXtension",
                                        "Begin BoundsProfileXtension"}));
}

TEST_F(BoundsCheckerTest, CallArgumentsAreWalkedOnceTheCallListsThem) {
    // The type checker, registered first, asks each call for its target, which
    // lists the arguments among the call's expressions.
    FunctionBuilder b;
    Names n(b);
    IR::CfgNode* call = b.Call(b.Function("g"), {PointerPlus(b, n)});
    b.Finish();
    EXPECT_EQ(host_.RunBounds(b.Graph()), (std::vector<Report>{Arith(call)}));
}

TEST_F(BoundsCheckerTest, PointerArithmeticIsJudgedByTheExpressionsOwnType) {
    Expect(PointerArithmeticCases());
}

TEST_F(BoundsCheckerTest, IndexingRules) {
    Expect(IndexingCases());
}

TEST_F(BoundsCheckerTest, DecayRule) {
    Expect(DecayCases());
}

TEST_F(BoundsCheckerTest, DeepExpressionTreesAreWalkedWithoutRecursion) {
    constexpr int kDepth = 100000;
    FunctionBuilder b;
    Names n(b);
    // - - ... - a[i]
    IR::Expression* negations = DynamicElement(b, n);
    // & & ... & a
    IR::Expression* addresses = b.AddressOf(b.Sym(n.a));
    // x[0][0]...[0] over a class object: no findings, but as deep.
    IR::Type* object = b.Class("Grid", 8);
    IR::Expression* indexes = b.Sym(b.Local("grid", object));
    for (int level = 0; level < kDepth; ++level) {
        negations = b.Unary(Operator::Negate, negations, b.Int());
        addresses = b.AddressOf(addresses, n.intPtr);
        indexes = b.Index(indexes, b.Const(0), object);
    }
    IR::CfgNode* first = b.Statement(negations);
    IR::CfgNode* second = b.Statement(addresses);
    b.Statement(indexes);
    b.Finish();
    EXPECT_EQ(host_.RunBounds(b.Graph()),
              (std::vector<Report>{Dynamic(first), Decays(second, "a")}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
