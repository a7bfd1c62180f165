/*
 * Builds small functions and checks the alias analysis. After solving, a path reached through a
 * pointer must share alias ids with the parameter or object the pointer was set from, and none
 * with unrelated ones. Each test adds assignments to an AliasFunction, then calls Analyse, which
 * finishes the graph, hands every node's expression to the analysis and solves. Meet then compares
 * the ids that Reach collects for a path and each of its parents. The last test checks that a zero
 * work limit stops solving.
 */
#include "host/paths/AliasAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Operator.h"
#include "host/paths/ExpressionPaths.h"
#include "host/paths/PathTable.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Host {
namespace {

using IR::Operator;
using Ombrix::Testing::FunctionBuilder;
using Qorx::PathExpr;
using Ids = std::vector<std::uint64_t>;

// Both lists must be sorted ascending, as std::set_intersection requires; only whether they share
// an element matters.
bool Intersect(const Ids& a, const Ids& b) {
    Ids common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return !common.empty();
}

// f(int* p, int* r, S* s) with locals q, q2 (int*) and x (int); the body is a
// list of assignments.
class AliasFunction {
public:
    // Fixes the signature and the locals before any statement is added, registering the formals on
    // the graph in the order p, r, s.
    AliasFunction() {
        klass = b.Class("S");
        field = b.Field(klass, "m", b.Int());
        p = Formal("p", b.PointerTo(b.Int()));
        r = Formal("r", b.PointerTo(b.Int()));
        s = Formal("s", b.PointerTo(klass));
        q = b.Local("q", b.PointerTo(b.Int()));
        q2 = b.Local("q2", b.PointerTo(b.Int()));
        x = b.Local("x", b.Int());
    }

    // The dereference takes the pointee type; an untyped operand gives an untyped dereference
    // instead of a crash.
    IR::Expression* Star(IR::Expression* pointer) {
        IR::Type* type = pointer->GetType();
        return b.Unary(Operator::Dereference, pointer,
                       type != nullptr ? type->GetPointee() : nullptr);
    }
    // Each statement is appended after those already added.
    void Assign(IR::Expression* target, IR::Expression* value) {
        b.Statement(b.Assign(target, value));
    }

    // Finishes the function and analyses it; true when solved in the limit.
    bool Analyse(std::size_t workLimit = 1'000'000) {
        // Finish closes the graph, so every Assign must come before Analyse, and each
        // AliasFunction can be analysed once.
        IR::Cfg& cfg = b.Finish();
        analysis = std::make_unique<AliasAnalysis>(paths, cfg);
        // Every node's expression is handed over before Solve, so the order of the statements does
        // not limit what is seen.
        for (IR::CfgNode* node : cfg.GetNodes()) {
            analysis->AddExpression(node->GetExpression());
        }
        return analysis->Solve(workLimit);
    }

    // The ids of `path` and of every shorter path, as the const checker asks them.
    Ids Reach(PathExpr path) {
        // Climbs with GetParent until the path is invalid, uniting each level's ids: for *q this
        // unites the ids of *q and of q.
        Ids ids;
        for (; path.IsValid(); path = table.GetParent(path)) {
            const Ids more = analysis->GetAliases(path);
            Ids merged;
            // set_union keeps the running list sorted and free of duplicates, as long as each
            // input is sorted.
            std::set_union(ids.begin(), ids.end(), more.begin(), more.end(),
                           std::back_inserter(merged));
            ids = std::move(merged);
        }
        return ids;
    }
    bool Meet(PathExpr a, PathExpr b) { return Intersect(Reach(a), Reach(b)); }
    PathExpr Var(IR::Symbol* symbol) { return table.MakeRoot(symbol); }
    PathExpr Deref(PathExpr path) { return table.MakeDeref(path, nullptr, true); }

    FunctionBuilder b;
    PathTable table;
    // Declared after table and built from it, so the order of these members matters.
    ExpressionPaths paths{table};
    // Stays null until Analyse runs, so Reach and Meet need Analyse first.
    std::unique_ptr<AliasAnalysis> analysis;
    IR::Type* klass = nullptr;
    IR::Symbol* field = nullptr;
    IR::Symbol* p = nullptr;
    IR::Symbol* r = nullptr;
    IR::Symbol* s = nullptr;
    IR::Symbol* q = nullptr;
    IR::Symbol* q2 = nullptr;
    IR::Symbol* x = nullptr;

private:
    // Besides declaring the parameter, this adds a reference to it as a formal of the graph.
    IR::Symbol* Formal(std::string_view name, IR::Type* type) {
        IR::Symbol* symbol = b.Parameter(name, type);
        b.Graph().AddFormal(b.Sym(symbol));
        return symbol;
    }
};

TEST(AliasAnalysisTest, CopiesOfAParameterReachItsObject) {
    AliasFunction f;
    f.Assign(f.b.Sym(f.q), f.b.Sym(f.p));
    ASSERT_TRUE(f.Analyse());
    // q and p share no ids, as checked below, so this meet must come from *q, the object that q
    // holds after q = p.
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.p)));
    // q never took r, so *q stays apart from it.
    EXPECT_FALSE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.r)));
    // The copy itself is a variable of its own: assigning it touches nothing of p.
    EXPECT_FALSE(Intersect(f.analysis->GetAliases(f.Var(f.q)), f.analysis->GetAliases(f.Var(f.p))));
}

TEST(AliasAnalysisTest, AddressesDerivedFromAParameter) {
    struct Case {
        const char* name;
        std::function<IR::Expression*(AliasFunction&)> value;
        bool fromS;
    };
    // Each case assigns one address to q. Only &s->m comes from s; pointer arithmetic on either
    // side, indexing, a round trip through char* and a conditional must all keep p as the base.
    const std::vector<Case> cases = {
        {"&s->m",
         [](AliasFunction& f) {
             return f.b.AddressOf(f.b.Member(Operator::Arrow, f.b.Sym(f.s), f.field));
         },
         true},
        {"p + 1",
         [](AliasFunction& f) {
             return f.b.Binary(Operator::Plus, f.b.Sym(f.p), f.b.Const(1), f.q->GetType());
         },
         false},
        {"1 + p",
         [](AliasFunction& f) {
             return f.b.Binary(Operator::Plus, f.b.Const(1), f.b.Sym(f.p), f.q->GetType());
         },
         false},
        {"&p[2]",
         [](AliasFunction& f) {
             return f.b.AddressOf(f.b.Index(f.b.Sym(f.p), f.b.Const(2), f.b.Int()));
         },
         false},
        {"(int*)(char*)p",
         [](AliasFunction& f) {
             IR::Expression* bytes = f.b.Unary(Operator::StaticCast, f.b.Sym(f.p),
                                               f.b.PointerTo(f.b.Types().GetChar()));
             return f.b.Unary(Operator::StaticCast, bytes, f.q->GetType());
         },
         false},
        {"x ? p : 0",
         [](AliasFunction& f) {
             return f.b.Expressions().MakeQuestion(f.b.Sym(f.x), f.b.Sym(f.p), f.b.Const(0));
         },
         false},
    };
    // Each case needs a fresh function, because Analyse finishes the graph.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AliasFunction f;
        f.Assign(f.b.Sym(f.q), c.value(f));
        ASSERT_TRUE(f.Analyse());
        // fromS picks the parameter that the pointee of q must meet.
        EXPECT_TRUE(f.Meet(f.Deref(f.Var(f.q)), f.Var(c.fromS ? f.s : f.p)));
        EXPECT_FALSE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.r)));
    }
}

TEST(AliasAnalysisTest, ReferenceBoundToTheParametersObject) {
    AliasFunction f;
    IR::Type* reference = f.b.ReferenceTo(f.b.Int());
    IR::Symbol* ref = f.b.Local("ref", reference);
    // ref is a reference bound by an implicit cast of *p to int&, so the deref of ref must reach
    // p's object.
    f.Assign(f.b.Sym(ref), f.b.Unary(Operator::ImplicitCast, f.Star(f.b.Sym(f.p)), reference));
    ASSERT_TRUE(f.Analyse());
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(ref)), f.Var(f.p)));
}

TEST(AliasAnalysisTest, OrderOfAssignmentsDoesNotMatter) {
    AliasFunction f;
    f.Assign(f.b.Sym(f.q2), f.b.Sym(f.q));  // before q holds anything
    f.Assign(f.b.Sym(f.q), f.b.Sym(f.p));
    // Solving to a fixed point lets q2 reach p, even though q2 = q comes first in the body.
    ASSERT_TRUE(f.Analyse());
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(f.q2)), f.Var(f.p)));
}

TEST(AliasAnalysisTest, ThroughPointersToPointersAndGlobals) {
    AliasFunction f;
    FunctionBuilder& b = f.b;
    IR::Symbol* pp = b.Local("pp", b.PointerTo(b.PointerTo(b.Int())));
    // g comes from the global symbol manager, so it is not a local of the function.
    IR::Symbol* g = b.Expressions().GetGlobalSymbolManager()->MakeVariable(
        "g", IR::SymbolKind::GlobalVariable, b.PointerTo(b.Int()), nullptr);
    // pp takes q's address, so the next store through *pp writes q.
    f.Assign(b.Sym(pp), b.AddressOf(b.Sym(f.q)));
    f.Assign(f.Star(b.Sym(pp)), b.Sym(f.p));  // q = p, through pp
    f.Assign(b.Sym(g), b.Sym(f.r));
    ASSERT_TRUE(f.Analyse());
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.p)));
    // **pp is the same object as *q, so it too reaches p.
    EXPECT_TRUE(f.Meet(f.Deref(f.Deref(f.Var(pp))), f.Var(f.p)));
    // The global took r, so it reaches r's object and not p's.
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(g)), f.Var(f.r)));
    EXPECT_FALSE(f.Meet(f.Deref(f.Var(g)), f.Var(f.p)));
}

TEST(AliasAnalysisTest, PointersToOtherObjectsStayApart) {
    AliasFunction f;
    // q takes the address of local x instead of a parameter's value.
    f.Assign(f.b.Sym(f.q), f.b.AddressOf(f.b.Sym(f.x)));
    f.Assign(f.b.Sym(f.q2), f.b.Sym(f.r));
    ASSERT_TRUE(f.Analyse());
    EXPECT_FALSE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.p)));
    EXPECT_FALSE(f.Meet(f.Deref(f.Var(f.q2)), f.Var(f.p)));
    // The address taken ties *q to x.
    EXPECT_TRUE(f.Meet(f.Deref(f.Var(f.q)), f.Var(f.x)));
    // x and p themselves share nothing.
    EXPECT_FALSE(f.Meet(f.Var(f.x), f.Var(f.p)));
}

TEST(AliasAnalysisTest, WorkLimit) {
    AliasFunction f;
    f.Assign(f.b.Sym(f.q), f.b.Sym(f.p));
    f.Assign(f.b.Sym(f.q2), f.b.Sym(f.q));
    // A zero limit cannot finish even these two copies, so Analyse returns false.
    EXPECT_FALSE(f.Analyse(0));
    // Work done is still above zero, so at least one step runs before the limit stops solving.
    EXPECT_GT(f.analysis->GetWorkDone(), 0u);
}

}  // namespace
}  // namespace Qor::Host
