/*
 * Runs RunPathAnalysis over small functions built with FunctionBuilder and checks the order and
 * content of the callbacks it makes. RecordingExtension appends each callback to log, keeps used
 * paths in uses and visited nodes in nodes, and can call ShouldStop inside its transfers to end
 * the function early. Site records the BeginFunction and EndFunction calls made on it. Show prints
 * paths through the PathTable of the current PathTableScope, and prints "-" when there is none.
 */
#include "host/paths/PathDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/expr/Operator.h"
#include "cfg/symbol/Symbol.h"
#include "host/paths/PathTable.h"
#include "host/paths/PathTableScope.h"
#include "qorx/AnnotationSource.h"
#include "qorx/ExtensionSite.h"
#include "qorx/PathOutcome.h"
#include "qorx/PathSource.h"
#include "qorx/PathState.h"
#include "qorx/QorXtension.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Host {
namespace {

using IR::Operator;
using Ombrix::Testing::FunctionBuilder;
using ::testing::ElementsAre;

// A path as text: "p", "*p", "(*p).m"; "-" for the empty path.
std::string Show(Qorx::PathExpr path) {
    // With no current table, or a word the table did not make, GetStep gives null and the path
    // prints as "-".
    PathTable* table = PathTableScope::GetCurrentTable();
    const PathStep* step = table != nullptr ? table->GetStep(path) : nullptr;
    if (step == nullptr) {
        return "-";
    }
    switch (step->kind) {
        case PathStepKind::Root:
            return std::string(step->symbol->GetName());
        case PathStepKind::Deref:
            // Recursion follows the parent links back to the root, so a field of a dereference
            // prints as (*p).m.
            return "*" + Show(step->parent);
        case PathStepKind::Field:
            return "(" + Show(step->parent) + ")." + std::string(step->symbol->GetName());
    }
    // Reached only if kind holds a value outside the three cases.
    return "?";
}

std::string Show(Qorx::PathSource* source) {
    return Show(*source->GetPath());
}

std::string OperatorName(const IR::Expression* e) {
    std::string name = IR::ToString(e->GetKind());
    // Keeps the text after the first "::" of the kind's name, which gives the bare names such as
    // Assign and Dereference that the expected logs use.
    return name.substr(name.find("::") + 2);
}

// Records only the function begin and end calls in calls; defect reports are dropped, so tests can
// check just how the function is opened and closed.
class Site final : public Qorx::ExtensionSite {
public:
    void BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) override { calls.push_back("Begin"); }
    void EndFunction(Qorx::AnalysisExtension*) override { calls.push_back("End"); }
    void ReportDefect(IR::CfgNode*, int, const Qorx::WideStringView*,
                      const Qorx::WideStringView*) override {}
    void ReportFunctionDefect(int, const Qorx::WideStringView*,
                              const Qorx::WideStringView*) override {}
    std::vector<std::string> calls;
};

// Writes down every callback; asks ShouldStop in the transfers when told to.
class RecordingExtension final : public Qorx::QorXtension {
public:
    Qorx::WideStringView GetName() const override { return u"Recording"; }
    bool AnalyzeFunction(Qorx::AnnotationSource*, IR::Cfg*) override {
        log.push_back("Analyze");
        // Returning false makes the driver skip every path callback, as
        // DeclinedFunctionGetsNoPathCallbacks checks.
        return accept;
    }
    void CompleteFunction(Qorx::AnnotationSource* annotations, IR::Cfg*) override {
        // The text differs when CompleteFunction is passed no annotation source.
        log.push_back(annotations != nullptr ? "Complete" : "Complete without annotations");
    }
    Qorx::PathsResult BeginPaths(Qorx::HostWord, Qorx::PathState*) override {
        log.push_back("BeginPaths");
        return {};
    }
    void BeginPath(Qorx::HostWord, Qorx::PathState*) override { log.push_back("BeginPath"); }
    void EndPath(Qorx::HostWord, Qorx::PathOutcome* outcome) override {
        // The outcome's status number is logged; the tests expect 0 after a normal walk to the
        // exit and 3 after a throw.
        log.push_back("EndPath " + std::to_string(outcome->GetStatus()));
    }
    void EndPaths(Qorx::HostWord, Qorx::PathState*) override { log.push_back("EndPaths"); }
    void VisitNode(IR::CfgNode* node, Qorx::HostWord, Qorx::PathState*) override {
        // Nodes are kept even when quiet, so the topological order test can compare their ids.
        nodes.push_back(node);
        if (!quiet) {
            log.push_back(std::string("Node ") + IR::ToString(node->GetKind()));
        }
    }
    void VisitExpression(Qorx::HostWord, IR::Expression* e) override {
        // VisitExpression and every transfer add to callbacks, which DeepExpressionChain uses to
        // check that the whole chain was walked.
        ++callbacks;
        if (!quiet) {
            log.push_back("Visit " + OperatorName(e));
        }
    }
    void TransferExpression(IR::CfgNode* node, IR::Expression* e, Qorx::HostWord,
                            Qorx::PathState* state, Qorx::HostWord, Qorx::PathSource* target,
                            Qorx::PathSource* source) override {
        ++callbacks;
        // Once a stop is taken, the rest of the transfer is skipped, so nothing more is logged or
        // recorded for it.
        if (Stopped(node, state)) {
            return;
        }
        if (!quiet) {
            log.push_back("Expr " + OperatorName(e) + " " + Show(target) + " " + Show(source));
        }
    }
    void TransferUse(IR::CfgNode* node, IR::Expression*, Qorx::HostWord, Qorx::PathState* state,
                     Qorx::HostWord, Qorx::PathSource* value) override {
        ++callbacks;
        if (Stopped(node, state)) {
            return;
        }
        // uses is filled even when quiet, so tests can check loads without the full log.
        uses.push_back(Show(value));
        if (!quiet) {
            log.push_back("Use " + Show(value));
        }
    }
    void TransferCall(IR::CfgNode* node, Qorx::HostWord, Qorx::PathState* state, Qorx::HostWord,
                      Qorx::HostWord, Qorx::CallArgumentPaths arguments) override {
        ++callbacks;
        if (Stopped(node, state)) {
            return;
        }
        std::string text = "Call";
        for (const Qorx::CallArgumentPath& argument : arguments) {
            // Each argument adds its path, or "-" where it has none, so the order of the arguments
            // shows in one line.
            text += " " + Show(argument.path);
        }
        log.push_back(text);
    }

    bool Stopped(IR::CfgNode* node, Qorx::PathState* state) {
        // ShouldStop is asked only when askStop is set. On a yes, the extension logs Stopped and
        // calls EndFunction on the site itself, which is the first "End" the budget test expects.
        if (askStop && state->ShouldStop(node, nullptr, nullptr)) {
            log.push_back("Stopped");
            GetSite()->EndFunction(this);
            return true;
        }
        return false;
    }

    // Tests set these before Run. accept is the answer to AnalyzeFunction, askStop turns on the
    // ShouldStop check, and quiet keeps the Node, Visit, Expr and Use lines out of log.
    bool accept = true;
    bool askStop = false;
    bool quiet = false;
    std::vector<std::string> log;
    std::vector<std::string> uses;
    std::vector<IR::CfgNode*> nodes;
    std::size_t callbacks = 0;
};

// Each test builds one function in b and runs the extension over it. Run calls Finish on the
// builder, so all statements must be added before it.
class PathDriverTest : public ::testing::Test {
protected:
    IR::Symbol* Formal(std::string_view name, IR::Type* type) {
        IR::Symbol* symbol = b.Parameter(name, type);
        // Adding the parameter's symbol expression to the graph's formals is what makes it an
        // input of the function, not just a declared symbol.
        b.Graph().AddFormal(b.Sym(symbol));
        return symbol;
    }
    IR::Expression* Star(IR::Expression* pointer) {
        // These dereferences are typed int, which matches the pointer-to-int formals the tests
        // use.
        return b.Unary(Operator::Dereference, pointer, b.Int());
    }
    PathRunResult Run(const PathBudget& budget = {}) {
        return RunPathAnalysis(extension, b.Finish(), site, nullptr, budget);
    }

    FunctionBuilder b;
    RecordingExtension extension;
    Site site;
};

TEST_F(PathDriverTest, AssignmentIsVisitedBeforeItsOperandsAreTransferred) {
    IR::Symbol* p = Formal("p", b.PointerTo(b.Int()));
    IR::Symbol* x = b.Local("x", b.Int());
    b.Statement(b.Assign(b.Sym(x), Star(b.Sym(p))));
    EXPECT_EQ(Run(), PathRunResult::Completed);
    // Each statement's node is visited top-down first (the assignment, then its operands), and
    // only then are the operands transferred bottom-up. So p is loaded, *p is formed from it and
    // loaded, and then it is stored into x.
    EXPECT_THAT(extension.log,
                ElementsAre("Analyze", "BeginPaths", "BeginPath", "Node Entry", "Node Expression",
                            "Visit Assign", "Visit Symbol", "Visit Dereference", "Visit Symbol",
                            "Use p", "Expr Dereference p -", "Use *p", "Expr Assign x *p",
                            "Node Exit", "EndPath 0", "EndPaths", "Complete"));
    EXPECT_EQ(extension.GetSite(), &site);
    // In a run that completes, nothing calls the site's BeginFunction or EndFunction; only the
    // stop cases below do.
    EXPECT_TRUE(site.calls.empty()) << "the site's function calls are the extension's";
}

TEST_F(PathDriverTest, WhatIsUsedAndWhatIsNot) {
    IR::Type* s = b.Class("S");
    IR::Symbol* m = b.Field(s, "m", b.Int());
    IR::Symbol* p = Formal("p", b.PointerTo(s));
    IR::Symbol* a = b.Local("a", b.ArrayOf(b.Int(), 4));
    IR::Symbol* o = b.Local("o", s);
    IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
    extension.quiet = true;
    // q = &p->m; a[1] = o.m; *q += 2; o.m++; (long)*q;
    b.Statement(b.Assign(b.Sym(q), b.AddressOf(b.Member(Operator::Arrow, b.Sym(p), m))));
    b.Statement(
        b.Assign(b.Index(b.Sym(a), b.Const(1), b.Int()), b.Member(Operator::Dot, b.Sym(o), m)));
    b.Statement(b.Binary(Operator::AssignPlus, Star(b.Sym(q)), b.Const(2), b.Int()));
    b.Statement(b.Unary(Operator::PostIncrement, b.Member(Operator::Dot, b.Sym(o), m), b.Int()));
    b.Statement(b.Unary(Operator::StaticCast, Star(b.Sym(q)), b.Types().GetLong()));
    // Store targets are not loaded: x, a[1], the += target *q and the incremented o.m are missing
    // from uses. p is loaded to reach p->m, and q to reach *q.
    EXPECT_EQ(Run(), PathRunResult::Completed);
    // Loaded: p (to reach p->m), o.m, q twice, *q (the cast's operand).
    EXPECT_THAT(extension.uses, ElementsAre("p", "(o).m", "q", "q", "*q"));
}

TEST_F(PathDriverTest, CallArgumentsInOrder) {
    IR::Symbol* p = Formal("p", b.PointerTo(b.Int()));
    IR::Symbol* x = b.Local("x", b.Int());
    IR::Symbol* g = b.Expressions().GetGlobalSymbolManager()->MakeFunction(
        "g", b.Types().MakeFunction(IR::TypeKind::Function, b.Void(), {}), nullptr);
    IR::Type* reference = b.ReferenceTo(b.Int());
    // g(p, &x, 1, *p, p + 1, (long)p, *p bound to a reference)
    b.Call(g, {b.Sym(p), b.AddressOf(b.Sym(x)), b.Const(1), Star(b.Sym(p)),
               b.Binary(Operator::Plus, b.Sym(p), b.Const(1), b.PointerTo(b.Int())),
               b.Unary(Operator::ReinterpretCast, b.Sym(p), b.Types().GetLong()),
               b.Unary(Operator::ImplicitCast, Star(b.Sym(p)), reference)});
    EXPECT_EQ(Run(), PathRunResult::Completed);
    // An address taken gives the variable's path, while pointer arithmetic and casts keep their
    // operand's path. A constant has no path, and a value bound to a reference keeps the path of
    // *p.
    EXPECT_THAT(extension.log, ::testing::Contains("Call p x - - *p p *p"));
    // Pins the layout of CallArgumentPath: 104 bytes with path first, so any change to it fails
    // the build here.
    static_assert(sizeof(Qorx::CallArgumentPath) == 104);
    static_assert(offsetof(Qorx::CallArgumentPath, path) == 0);
}

TEST_F(PathDriverTest, StatusOfTheEndOfTheWalk) {
    b.Throw(b.Const(1));
    EXPECT_EQ(Run(), PathRunResult::Completed);
    // A function that ends in a throw reports status 3 at EndPath.
    EXPECT_THAT(extension.log, ::testing::Contains("EndPath 3"));
}

TEST_F(PathDriverTest, DeclinedFunctionGetsNoPathCallbacks) {
    extension.accept = false;
    EXPECT_EQ(Run(), PathRunResult::Declined);
    // Nothing after AnalyzeFunction runs, not even CompleteFunction.
    EXPECT_THAT(extension.log, ElementsAre("Analyze"));
}

TEST_F(PathDriverTest, NodesInTopologicalOrder) {
    IR::Symbol* c = Formal("c", b.Int());
    IR::CfgNode* branch = b.Branch(b.Sym(c));
    b.Statement(b.Const(1));
    std::vector<FunctionBuilder::End> thenEnds = b.TakeEnds();
    // The else arm starts from the branch's second successor. The then arm's ends, saved just
    // before, are joined back in ahead of the last statement.
    b.ContinueFrom(branch, 1);
    b.Statement(b.Const(2));
    b.AddEnds(thenEnds);
    b.Statement(b.Const(3));
    EXPECT_EQ(Run(), PathRunResult::Completed);
    ASSERT_EQ(extension.nodes.size(), 6u);  // entry, branch, two arms, join, exit
    // Each visited node must have a larger topological id than the one before it, so no node comes
    // before one that precedes it in the graph.
    for (std::size_t i = 1; i < extension.nodes.size(); ++i) {
        EXPECT_LT(extension.nodes[i - 1]->GetTopoId(), extension.nodes[i]->GetTopoId());
    }
    EXPECT_EQ(extension.nodes.back(), b.Graph().GetExit());
}

TEST_F(PathDriverTest, BudgetStopsTheWalkOnceTheExtensionHeardIt) {
    IR::Symbol* p = Formal("p", b.PointerTo(b.Int()));
    b.Statement(Star(b.Sym(p)));
    b.Statement(Star(b.Sym(p)));
    extension.askStop = true;
    extension.quiet = true;
    PathBudget budget;
    // With a limit of two nodes, the first statement's transfers run in full and ShouldStop first
    // says yes inside the second statement, so only p and *p are recorded.
    budget.maxNodes = 2;
    EXPECT_EQ(Run(budget), PathRunResult::Stopped);
    // After a stop there is no EndPath or EndPaths, yet CompleteFunction still runs.
    EXPECT_THAT(extension.log,
                ElementsAre("Analyze", "BeginPaths", "BeginPath", "Stopped", "Complete"));
    // The first End comes from the extension's Stopped; the next Begin and End open and close the
    // function again around CompleteFunction.
    EXPECT_THAT(site.calls, ElementsAre("End", "Begin", "End")) << "reopened for the verdicts";
    EXPECT_THAT(extension.uses, ElementsAre("p", "*p")) << "the first statement only";
}

TEST_F(PathDriverTest, HostEndsTheFunctionOfAnExtensionThatNeverAsks) {
    IR::Symbol* p = Formal("p", b.PointerTo(b.Int()));
    b.Statement(Star(b.Sym(p)));
    extension.quiet = true;
    PathBudget budget;
    // A one-node limit is reached without the extension ever asking ShouldStop, so the first End
    // on the site is not the extension's own.
    budget.maxNodes = 1;
    EXPECT_EQ(Run(budget), PathRunResult::Stopped);
    EXPECT_THAT(extension.log, ElementsAre("Analyze", "BeginPaths", "BeginPath", "Complete"));
    EXPECT_THAT(site.calls, ElementsAre("End", "Begin", "End"));
}

TEST_F(PathDriverTest, DeepExpressionChain) {
    IR::Symbol* p = Formal("p", b.PointerTo(b.Int()));
    IR::Symbol* x = b.Local("x", b.Int());
    // The chain is 100,000 negations deep, and the run must still complete and reach the innermost
    // *p.
    constexpr int kDepth = 100'000;
    IR::Expression* value = Star(b.Sym(p));
    for (int i = 0; i < kDepth; ++i) {
        value = b.Unary(Operator::Negate, value, b.Int());
    }
    b.Statement(b.Assign(b.Sym(x), value));
    extension.quiet = true;
    EXPECT_EQ(Run(), PathRunResult::Completed);
    // Negating a loaded value adds no new loads, so only p and *p are used however deep the chain
    // is.
    EXPECT_THAT(extension.uses, ElementsAre("p", "*p"));
    // Visit and transfer for each negation, plus the assignment and its operands.
    EXPECT_GE(extension.callbacks, 2u * kDepth);
}

}  // namespace
}  // namespace Qor::Host
