// A host that gives up on a function: the checker ends its work on it at the
// first callback that hears so, and records nothing more; the host still asks
// for the verdicts, of which only those that need no completed path hold.
#include <gtest/gtest.h>

#include "cfg/expr/Operator.h"
#include "host/paths/PathObjects.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "tests/extensions/ombrix/foundation/ConstMessages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;
using namespace ConstReports;

// void f(int* p [, int n _In_]) { x = *p; *p = 1; }
IR::Cfg& ReadThenWrite(ConstFunction& f, bool withNumber) {
    FunctionBuilder& b = f.Body();
    IR::Symbol* p = f.Param("p", b.PointerTo(b.Int()));
    if (withNumber) {
        f.Param("n", b.Int(), {"_In_"});
    }
    IR::Symbol* x = b.Local("x", b.Int());
    b.Statement(b.Assign(b.Sym(x), b.Unary(Operator::Dereference, b.Sym(p), b.Int())));
    b.Statement(b.Assign(b.Unary(Operator::Dereference, b.Sym(p), b.Int()), b.Const(1)));
    return f.Finish();
}

TEST(ShouldStopTest, StopEndsTheFunctionAndNothingMoreIsMarked) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ConstFunction f;
    IR::Cfg& cfg = ReadThenWrite(f, false);
    Host::PathBudget budget;
    budget.maxNodes = 2;  // the entry and the read; the host gives up at the write
    EXPECT_EQ(host.Run(cfg, budget), std::vector<Report>{});
    EXPECT_EQ(host.GetLastResult(), Host::PathRunResult::Stopped);
    EXPECT_EQ(host.GetSiteCalls(), (std::vector<std::string>{"Begin", "End", "Begin", "End"}));

    // Completing the function by hand shows what was recorded: the read only.
    Host::FixedPathOutcome reachedExit(Host::kPathReachedExit);
    host.Extension().EndPath(nullptr, &reachedExit);
    host.Extension().CompleteFunction(nullptr, &cfg);
    EXPECT_EQ(host.TakeReports(), std::vector{CouldBeConst(u"p")});
}

TEST(ShouldStopTest, AliasAnalysisOverBudgetStopsAtTheFirstTransfer) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ConstFunction f;
    IR::Cfg& cfg = ReadThenWrite(f, true);
    Host::PathBudget budget;
    budget.maxAliasWork = 0;
    // The screening's reports stand; no verdict follows.
    EXPECT_EQ(host.Run(cfg, budget), std::vector{ByValueIn(u"n")});
    EXPECT_EQ(host.GetLastResult(), Host::PathRunResult::Stopped);
    EXPECT_EQ(host.GetSiteCalls(), (std::vector<std::string>{"Begin", "End", "Begin", "End"}));

    host.Extension().CompleteFunction(nullptr, &cfg);
    EXPECT_EQ(host.TakeReports(), std::vector<Report>{}) << "no path completed, nothing marked";
}

TEST(ShouldStopTest, BudgetCutFunctionStillReportsMisleadingInputAnnotations) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ConstFunction f;
    FunctionBuilder& b = f.Body();
    IR::Symbol* written = f.Param("w", b.PointerTo(b.Int()), {"_In_"});
    IR::Symbol* read = f.Param("r", b.PointerTo(b.Int()), {"_In_"});
    IR::Symbol* x = b.Local("x", b.Int());
    b.Statement(b.Assign(b.Unary(Operator::Dereference, b.Sym(written), b.Int()), b.Const(1)));
    b.Statement(b.Assign(b.Sym(x), b.Unary(Operator::Dereference, b.Sym(read), b.Int())));
    b.Statement(b.Assign(b.Sym(x), b.Const(2)));
    IR::Cfg& cfg = f.Finish();
    Host::PathBudget budget;
    budget.maxNodes = 3;  // the entry and both statements through the parameters
    // With no completed path nothing is suggested const, so every input
    // annotation counts as misleading, that of the read-only `r` too.
    EXPECT_EQ(host.Run(cfg, budget),
              (std::vector{InNotConst(u"w", u"_In_"), InNotConst(u"r", u"_In_")}));
    EXPECT_EQ(host.GetLastResult(), Host::PathRunResult::Stopped);
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
