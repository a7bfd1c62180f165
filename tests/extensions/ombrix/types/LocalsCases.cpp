/*
 * Builds the case tables for the uninitialised-local rule: each case declares locals through a
 * FunctionBuilder, then writes, reads or passes them, and returns the Uninitialised reports it
 * expects. A report is attached to the declaration node of the local, not to the place where it is
 * read. The cases mark out which uses count as writes (plain assignment, taking the address,
 * binding a non-const reference, being below an element or dereference target) and which do not
 * (compound assignment, a const reference, a kind 3 callee, an assignment in a call's return
 * node). LocalLocationCases shows that declarations without a usable location draw no report.
 */
#include "tests/extensions/ombrix/types/LocalsCases.h"

#include <string>
#include <vector>

#include "cfg/type/TypeManager.h"

namespace Qor::Ombrix::Testing {

using namespace Locals;

std::vector<CheckerCase> UninitialisedLocalCases() {
    return std::vector<CheckerCase>{
        {"int x; x = 1;",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             b.Declare(x);
             // A plain assignment initialises x, so nothing is reported.
             b.Statement(b.Assign(b.Sym(x), b.Const(1)));
             b.Return();
             return std::vector<Report>{};
         }},
        {"int x; g(x); return;  -- passed by value, reported at the next boundary",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             b.Call(b.Function("g"), {b.Sym(x)});
             b.Return();
             // The report names the declaration node, not the call that reads x.
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x; g(&x);  -- passed by its address",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             b.Declare(x);
             // Passing the address counts as initialising x.
             b.Call(b.Function("g"), {b.AddressOf(b.Sym(x))});
             b.Return();
             return std::vector<Report>{};
         }},
        {"int x; g(x) with x bound to a reference parameter",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             b.Declare(x);
             // An implicit cast to int& is how a non-const reference parameter is modelled;
             // binding it counts as a write.
             IR::Expression* byReference =
                 b.Unary(Operator::ImplicitCast, b.Sym(x), b.ReferenceTo(b.Int()));
             b.Call(b.Function("g"), {byReference});
             b.Return();
             return std::vector<Report>{};
         }},
        {"int x; g(x) with x bound to a reference to const: a read, reported",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // Binding to a reference to const counts as a read, so x is still pending.
             IR::Expression* byReference =
                 b.Unary(Operator::ImplicitCast, b.Sym(x), b.ReferenceTo(b.ConstOf(b.Int())));
             b.Call(b.Function("g"), {byReference});
             b.Return();
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"Tag t;  -- a local of a class without data is never pending",
         [](FunctionBuilder& b) {
             IR::Type* tag = b.Class("Tag", 1);
             // Marks Tag's field list as complete; with no fields added, the class holds no data
             // to leave uninitialised.
             b.Types().SetFieldsKnown(tag, true);
             b.Declare(b.Local("t", tag));
             b.Return();
             return std::vector<Report>{};
         }},
        {"int x; unscanned(&x);  -- calls of function kind 3 initialise nothing",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // The same address passing as in the g(&x) case, but a kind 3 callee does not
             // initialise x.
             b.Call(b.Function("unscanned", 3), {b.AddressOf(b.Sym(x))});
             b.Return();
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x; x = g();  -- the returned value's assignment is not looked at",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             IR::CfgNode* call = b.Call(b.Function("g"));
             // The assignment placed in the call's return node is skipped, so x stays pending.
             call->GetReturnNode()->expressions_.push_back(b.Assign(b.Sym(x), b.Const(0)));
             b.Return();
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x, y; x = 1;  -- two declarations",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* y = b.Local("y", b.Int());
             b.Declare(x);
             // Only y is reported, because x is assigned after both declarations.
             IR::CfgNode* declareY = b.Declare(y);
             b.Statement(b.Assign(b.Sym(x), b.Const(1)));
             return std::vector<Report>{Uninitialised(declareY, y)};
         }},
        {"one declaration node listing two locals",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* y = b.Local("y", b.Int());
             // Both locals share one declaration node; y is assigned, so the report at that node
             // names x alone.
             IR::CfgNode* declaration = b.Declare({x, y});
             b.Statement(b.Assign(b.Sym(y), b.Const(1)));
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x; if (c) ...  -- reported when the branch is reached",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* c = b.Parameter("c", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // x is assigned on only one of the branch's paths, which keeps it pending.
             IR::CfgNode* branch = b.Branch(b.Sym(c));
             b.Statement(b.Assign(b.Sym(x), b.Const(1)));
             b.AddEnds({{branch, 1}});
             b.Return();
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x; x += 1;  -- a compound assignment does not initialise",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // AssignPlus reads x before writing it, so it does not count as initialising.
             b.Statement(b.Binary(Operator::AssignPlus, b.Sym(x), b.Const(1), b.Int()));
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int x; followed by the exit",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // Nothing follows the declaration, so x reaches the exit still pending.
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"int a[4]; int i; a[i] = 0;  -- every symbol below an element target is written",
         [](FunctionBuilder& b) {
             IR::Symbol* a = b.Local("a", b.ArrayOf(b.Int(), 4));
             IR::Symbol* i = b.Local("i", b.Int());
             b.Declare(a);
             b.Declare(i);
             // Both a and i lie below the element target; i is read as the index, yet it counts as
             // written, so neither local is reported.
             b.Statement(b.Assign(b.Index(b.AddressOf(b.Sym(a)), b.Sym(i), b.Int()), b.Const(0)));
             return std::vector<Report>{};
         }},
        {"int* p; *p = 1;  -- a target through a dereference",
         [](FunctionBuilder& b) {
             IR::Symbol* p = b.Local("p", b.PointerTo(b.Int()));
             b.Declare(p);
             // p lies below the dereference target and counts as written, so p is not reported.
             b.Statement(b.Assign(b.Unary(Operator::Dereference, b.Sym(p), b.Int()), b.Const(1)));
             return std::vector<Report>{};
         }},
        {"int x; int y = x;  -- reading x does not initialise it",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* y = b.Local("y", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             b.Declare(y);
             // Reading x into y initialises y but leaves x pending.
             b.Statement(b.Assign(b.Sym(y), b.Sym(x)));
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"declared before a loop, assigned at the loop's end",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* c = b.Parameter("c", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             // The loop head branches; the path through edge 1 leaves the loop and reaches the
             // return without passing the assignment in the body.
             IR::CfgNode* head = b.Branch(b.Sym(c));
             b.Statement(b.Assign(b.Sym(x), b.Const(1)));
             b.JumpTo(head);
             b.ContinueFrom(head, 1);
             b.Return();
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
        {"declared again: reported at the last declaration visited",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             b.Declare(x);
             b.Statement(b.Assign(b.Sym(x), b.Const(1)));
             // Declaring x again after the assignment makes it pending again, and the report moves
             // to this later node.
             IR::CfgNode* again = b.Declare(x);
             b.Return();
             return std::vector<Report>{Uninitialised(again, x)};
         }},
        {"several locals come in symbol order",
         [](FunctionBuilder& b) {
             // Each report is paired with its symbol, so it can be sorted into the order the
             // checker uses.
             std::vector<std::pair<const IR::Symbol*, Report>> expected;
             for (const char* name : {"u", "v", "w"}) {
                 IR::Symbol* local = b.Local(name, b.Int());
                 expected.emplace_back(local, Uninitialised(b.Declare(local), local));
             }
             b.Return();
             // InSymbolOrder sorts by symbol, since reports about several symbols come in the
             // order of the symbols' addresses rather than their declaration order.
             return InSymbolOrder(std::move(expected));
         }},
        {"a local named x@12 shows its display name",
         [](FunctionBuilder& b) {
             // The suffix after @ is dropped from the display name, and the expected report is
             // built from x.
             IR::Symbol* x = b.Local("x@12", b.Int());
             IR::CfgNode* declaration = b.Declare(x);
             b.Return();
             EXPECT_EQ(x->GetDisplayName(), "x");
             return std::vector<Report>{Uninitialised(declaration, x)};
         }},
    };
}

// Three declarations, none with a usable location, and no reports expected.
std::vector<CheckerCase> LocalLocationCases() {
    return std::vector<CheckerCase>{
        {"no location, an empty file name, compiler-generated",
         [](FunctionBuilder& b) {
             IR::Symbol* x = b.Local("x", b.Int());
             IR::Symbol* y = b.Local("y", b.Int());
             IR::Symbol* z = b.Local("z", b.Int());
             b.UseNoLocation();
             // A declaration with no location at all.
             b.Declare(x);
             b.UseLocations("");
             // A location whose file name is empty.
             b.Declare(y);
             b.UseLocations("test.cpp");
             // A real file name, but the declaration is marked compiler-generated.
             FunctionBuilder::MarkCompilerGenerated(b.Declare(z));
             b.Return();
             return std::vector<Report>{};
         }},
    };
}

}  // namespace Qor::Ombrix::Testing
