/*
 * Checks the graph's text and Graphviz dumps. Six small functions are built by hand through the
 * manager, each node stamped with a source line through Graphs. Each graph is validated, then
 * written with WriteText and with WriteDot in both modes, and the three outputs are compared with
 * files under the golden directory. The remaining tests pin single details of the output: switch
 * edge colours and labels, the edge lines of slotless nodes, escaping in labels, loop levels on an
 * irreducible graph, the error for a call with no target, and DescribeNode's one-line summaries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/Location.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using ::testing::HasSubstr;
using Testing::InternalError;
using Testing::IrBuilder;

// Small graphs whose dumps are kept under golden/. Each node is stamped with a
// line of its own; the entry carries the file name.
class Graphs {
public:
    // The builder names the function after the golden. file_ adds ".cpp" to that name, so every
    // location in one dump points at a file named for it.
    explicit Graphs(std::string_view name) : g(std::make_unique<IrBuilder>(name)) {
        file_ = std::string(name) + ".cpp";
    }
    IrBuilder& b() { return *g; }
    Cfg& cfg() { return g->Graph(); }
    CfgManager& m() { return g->Manager(); }
    // Sets the graph's current location to the given line, column 1. Nodes added after the call
    // are stamped with it, as the EndScope row of DescribeNode shows.
    void Line(std::uint64_t line) {
        cfg().SetCurrentLocation(cfg().GetLocationManager()->MakeLocation(file_, line, 1));
    }
    void StampEntryAndExit(std::uint64_t exitLine) {
        g->Entry()->location_ = cfg().GetLocationManager()->MakeLocation(file_, 1, 1);
        g->Exit()->location_ = cfg().GetLocationManager()->MakeLocation(file_, exitLine, 1);
    }

    std::unique_ptr<IrBuilder> g;

private:
    std::string file_;
};

// int straight_line(int x) { int y; y = (long)x + 1; return y; }
void StraightLine(Graphs& s) {
    // x becomes the formal and "ret" the return variable; y is only a local.
    IrBuilder& b = s.b();
    Symbol* x = b.Variable("x", SymbolKind::Parameter);
    Symbol* y = b.Variable("y");
    s.cfg().AddFormal(b.Use(x));
    s.cfg().SetReturnVariable(b.Use("ret", SymbolKind::Return));
    s.StampEntryAndExit(5);
    s.Line(2);
    CfgNode* declaration = s.m().AddDeclaration(&s.cfg(), y);
    s.Line(3);
    // The implicit widening cast of x to long is spelled out, so the dumps show a unary cast node
    // inside the addition.
    Expression* widened =
        b.Exprs().MakeUnary(Operator::ImplicitCast, b.Use(x), b.Types().GetLong(), CastKind::Widen);
    CfgNode* assign = s.m().AddExpression(
        &s.cfg(), b.Assign(b.Use(y), b.Binary(Operator::Plus, widened, b.Constant(1))));
    s.Line(4);
    CfgNode* ret = s.m().AddReturn(&s.cfg(), b.Use(y));
    // Chain joins the nodes in the order given, so the graph is one straight path from entry to
    // exit.
    b.Chain({b.Entry(), declaration, assign, ret, b.Exit()});
}

// int diamond(int x) { if (x < 0) y = -x; else y = x; return y; }
void Diamond(Graphs& s) {
    IrBuilder& b = s.b();
    Symbol* x = b.Variable("x", SymbolKind::Parameter);
    Symbol* y = b.Variable("y");
    s.cfg().AddFormal(b.Use(x));
    s.StampEntryAndExit(6);
    s.Line(2);
    // The branch's two slots are filled below, first with negative and then with positive.
    CfgNode* test =
        s.m().AddBranch(&s.cfg(), b.Binary(Operator::LessThan, b.Use(x), b.Constant(0)));
    s.Line(3);
    CfgNode* negative = s.m().AddExpression(
        &s.cfg(), b.Assign(b.Use(y), b.Exprs().MakeUnary(Operator::Negate, b.Use(x), b.Int())));
    s.Line(4);
    CfgNode* positive = s.m().AddExpression(&s.cfg(), b.Assign(b.Use(y), b.Use(x)));
    s.Line(5);
    CfgNode* ret = s.m().AddReturn(&s.cfg(), b.Use(y));
    b.Link(b.Entry(), {test}).Link(test, {negative, positive});
    // Both arms join at ret, the diamond's only merge point.
    b.Link(negative, {ret}).Link(positive, {ret}).Link(ret, {b.Exit()});
}

// void loop(int n) { int i = 0; while (i < n) i += 1; }
void Loop(Graphs& s) {
    IrBuilder& b = s.b();
    Symbol* n = b.Variable("n", SymbolKind::Parameter);
    Symbol* i = b.Variable("i");
    s.cfg().AddFormal(b.Use(n));
    s.StampEntryAndExit(4);
    s.Line(2);
    CfgNode* declaration = s.m().AddDeclaration(&s.cfg(), i);
    CfgNode* init = s.m().AddExpression(&s.cfg(), b.Assign(b.Use(i), b.Constant(0)));
    s.Line(3);
    CfgNode* test = s.m().AddBranch(&s.cfg(), b.Binary(Operator::LessThan, b.Use(i), b.Use(n)));
    CfgNode* step =
        s.m().AddExpression(&s.cfg(), b.Binary(Operator::AssignPlus, b.Use(i), b.Constant(1)));
    b.Chain({b.Entry(), declaration, init, test});
    // The test's first slot enters the body and its second leaves to the exit. step links back to
    // test, which closes the only cycle.
    b.Link(test, {step, b.Exit()}).Link(step, {test});
}

// void choose(int x) { switch (x) { case 1: a = 1; break; case 2: a = 2; break; default: a = 0; } }
void Switch(Graphs& s) {
    IrBuilder& b = s.b();
    Symbol* x = b.Variable("x", SymbolKind::Parameter);
    Symbol* a = b.Variable("a");
    s.cfg().AddFormal(b.Use(x));
    s.StampEntryAndExit(7);
    s.Line(2);
    CfgNode* sw = s.m().AddSwitch(&s.cfg(), b.Use(x));
    CfgNode* arms[3];
    for (int k = 0; k < 3; ++k) {
        s.Line(3 + k);
        // (k + 1) % 3 gives the constants 1, 2 and 0 for arms 0, 1 and 2: case 1, case 2 and the
        // default of the source line above.
        arms[k] = s.m().AddExpression(&s.cfg(), b.Assign(b.Use(a), b.Constant((k + 1) % 3)));
        b.Link(arms[k], {b.Exit()});
    }
    b.Link(b.Entry(), {sw});
    // The default is added first with a null label, then cases 1 and 2. Each case gives sw one
    // more outgoing edge.
    s.cfg().AddSwitchCase(sw, arms[2], nullptr);
    s.cfg().AddSwitchCase(sw, arms[0], b.Constant(1));
    s.cfg().AddSwitchCase(sw, arms[1], b.Constant(2));
}

// int call_unwind(int x) { try { y = g(x, 2); } catch (...) { throw; } return y; }
// with a precondition on the entry and one on the call.
void CallWithUnwind(Graphs& s) {
    IrBuilder& b = s.b();
    Symbol* x = b.Variable("x", SymbolKind::Parameter);
    Symbol* y = b.Variable("y");
    Symbol* t = b.Variable("t", SymbolKind::Temporary);
    s.cfg().AddFormal(b.Use(x));
    s.StampEntryAndExit(4);
    b.Entry()->EditDetails().preconditions.push_back(
        Condition{"_In_range_", {b.Use(x), b.Constant(10)}, b.Use(x), nullptr, nullptr, nullptr});
    b.Exit()->EditDetails().postconditions.push_back(Condition{"_Ret_", {b.Use(y)}});
    s.Line(2);
    // The call is made with the graph's in-try flag set, and the flag is cleared again before the
    // return is added.
    s.cfg().SetInTry(true);
    CfgNode* call = s.m().AddCall(&s.cfg(), b.Function("g"));
    call->EditDetails().arguments = {{kArgumentOrdinary, b.Use(x)},
                                     {kArgumentOrdinary, b.Constant(2)}};
    call->EditDetails().preconditions.push_back(Condition{"_Pre_valid_", {b.Use(x)}});
    // The triple's return node carries the assignment of the temporary t to y.
    call->GetReturnNode()->expressions_.push_back(b.Assign(b.Use(y), b.Use(t)));
    s.cfg().SetInTry(false);
    s.Line(3);
    CfgNode* ret = s.m().AddReturn(&s.cfg(), b.Use(y));
    // Only the return and unwind nodes of the triple are given outgoing edges here. The unwind
    // node leads to the exception exit.
    b.Link(b.Entry(), {call}).Link(call->GetReturnNode(), {ret}).Link(ret, {b.Exit()});
    b.Link(call->GetUnwindNode(), {b.ExceptionExit()});
}

// void throw_catch() { E obj; obj.f = 1; try { throw obj; } catch (E& e) { static int s; } throw; }
void ThrowAndCatch(Graphs& s) {
    IrBuilder& b = s.b();
    // E is a class type with a single int field, E::f.
    Type* e = b.Types().MakeCSU(TypeKind::Class, "E");
    Symbol* field = b.Types().GetSymbolManager()->MakeField(e, b.Int(), "E::f", 0);
    Symbol* obj = b.Variable("obj", SymbolKind::Local, e);
    s.StampEntryAndExit(9);
    s.Line(2);
    CfgNode* set = s.m().AddExpression(
        &s.cfg(), b.Assign(b.Exprs().MakeMemberAccess(Operator::Dot, b.Use(obj), field, b.Int()),
                           b.Constant(1)));
    s.Line(3);
    CfgNode* thrown = s.m().AddThrow(&s.cfg(), b.Use(obj), e);
    s.Line(4);
    CfgNode* catchBegin = s.m().AddCatchBegin(&s.cfg(), e);
    CfgNode* declaration = s.m().AddDeclaration(&s.cfg(), b.Variable("e", SymbolKind::Local, e));
    s.Line(5);
    CfgNode* staticBegin =
        s.m().AddStaticDeclarationBegin(&s.cfg(), b.Variable("s", SymbolKind::GlobalVariable));
    CfgNode* staticEnd = s.m().AddStaticDeclarationEnd(&s.cfg());
    s.Line(6);
    CfgNode* catchEnd = s.m().AddCatchEnd(&s.cfg());
    s.Line(7);
    CfgNode* nop = s.m().AddNop(&s.cfg());
    nop->EditDetails().text = "folded";
    s.Line(8);
    // A throw with no expression and no type stands for the bare rethrow of the source line.
    CfgNode* rethrow = s.m().AddThrow(&s.cfg(), nullptr, nullptr);
    // The chain runs straight through the catch and static-declaration nodes and ends at the
    // exception exit rather than the normal exit.
    b.Chain({b.Entry(), set, thrown, catchBegin, declaration, staticBegin, staticEnd, catchEnd,
             rethrow, b.ExceptionExit()});
}

// The name is both the function's name and the prefix of its three golden files.
struct Golden {
    const char* name;
    void (*build)(Graphs&);
};

const Golden kGoldens[] = {
    {"straight_line", StraightLine},
    {"diamond", Diamond},
    {"loop", Loop},
    {"switch", Switch},
    {"call_unwind", CallWithUnwind},
    {"throw_catch", ThrowAndCatch},
};

// Reading in binary mode compares the bytes exactly as they were written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// SENTREL_UPDATE_GOLDEN=1 rewrites the files instead of comparing.
void CheckGolden(const std::string& file, const std::string& actual) {
    // SENTREL_CFG_GOLDEN_DIR is fixed when the test is compiled.
    const std::string path = std::string(SENTREL_CFG_GOLDEN_DIR) + "/" + file;
    // Only the variable's presence is checked, so any value turns on update mode.
    if (std::getenv("SENTREL_UPDATE_GOLDEN") != nullptr) {
        // In update mode the file is rewritten and nothing is compared, so the test passes
        // whatever the output is.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadFile(path)) << "golden file " << path;
}

TEST(CfgDumpTest, GoldenDumps) {
    for (const Golden& golden : kGoldens) {
        // Failures inside the loop are reported with the golden's name.
        SCOPED_TRACE(golden.name);
        Graphs s(golden.name);
        golden.build(s);
        // Validation runs before any dump, so a malformed graph fails here rather than surfacing
        // as a golden mismatch.
        s.cfg().Validate();
        std::ostringstream text, dot, listing;
        s.cfg().WriteText(text);
        // WriteDot(true) goes to the .dot file and WriteDot(false) to the .listing file.
        s.cfg().WriteDot(dot, true);
        s.cfg().WriteDot(listing, false);
        CheckGolden(std::string(golden.name) + ".txt", text.str());
        CheckGolden(std::string(golden.name) + ".dot", dot.str());
        CheckGolden(std::string(golden.name) + ".listing", listing.str());
    }
}

// Returns, in their original order, the lines that contain the given text. getline strips the
// newline from each one.
std::vector<std::string> Lines(const std::string& text, std::string_view containing) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(containing) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// fallback is both the default target and the target of case 2, so sw has three outgoing edges and
// two of them lead to fallback.
TEST(CfgDumpTest, EveryEdgeOfASwitchIsLabelledAndOnlyTheDefaultTargetIsGreen) {
    IrBuilder b;
    CfgNode* sw = b.Manager().AddSwitch(&b.Graph(), b.Use("x"));
    CfgNode* fallback = b.Node();
    CfgNode* one = b.Node();
    b.Link(b.Entry(), {sw});
    b.Graph().AddSwitchCase(sw, fallback, nullptr);
    b.Graph().AddSwitchCase(sw, one, b.Constant(1));
    b.Graph().AddSwitchCase(sw, fallback, b.Constant(2));
    std::ostringstream dot;
    b.Graph().WriteDot(dot, true);
    // The prefix "id -> " matches only the lines for sw's own outgoing edges, in the order the
    // dump writes them.
    const std::string from = std::to_string(sw->GetId()) + " -> ";
    const std::string f = std::to_string(fallback->GetId());
    const std::string o = std::to_string(one->GetId());
    // Both edges to the default target are forestgreen and the edge to one is blue. Every edge
    // line carries a label.
    EXPECT_THAT(Lines(dot.str(), from),
                ::testing::ElementsAre(from + f + "[ color = forestgreen, label = default ];",
                                       from + o + "[ color = blue, label = default ];",
                                       from + f + "[ color = forestgreen, label = default ];"));
}

// A fresh builder holds only the entry, the exit and the exception exit, so exactly three edge
// lines are expected.
TEST(CfgDumpTest, NodeWithoutSlotsHasNoEdges) {
    IrBuilder b;
    std::ostringstream text;
    b.Graph().WriteText(text);
    // Exit and exception exit have no slots; the entry has one, empty.
    EXPECT_EQ(Lines(text.str(), "edges:"),
              (std::vector<std::string>{"      edges:  0 -> (null)", "      edges:  none",
                                        "      edges:  none"}));
}

TEST(CfgDumpTest, LabelsEscapeQuotesBackslashesAndNewlines) {
    // The function name holds a quote, a backslash and a newline.
    IrBuilder b("say \"hi\"\\\nnow");
    std::ostringstream dot, listing;
    b.Graph().WriteDot(dot, true);
    b.Graph().WriteDot(listing, false);
    // Dot mode escapes all three inside quoted strings. The listing mode keeps the quote and
    // backslash escapes, but turns the newline into a real line break followed by a tab.
    EXPECT_THAT(dot.str(), HasSubstr("digraph \"say \\\"hi\\\"\\\\\\nnow\" {\n"));
    EXPECT_THAT(dot.str(), HasSubstr("0 [ label = \"0 Entry say \\\"hi\\\"\\\\\\nnow()\\n?"));
    EXPECT_THAT(listing.str(), HasSubstr("0 Entry say \\\"hi\\\"\\\\\n\tnow()\n\t?"));
}

TEST(CfgDumpTest, IrreducibleGraphsShowNoLoopLevels) {
    IrBuilder b;
    CfgNode* split = b.Node(2);
    CfgNode* x = b.Node();
    CfgNode* y = b.Node();
    // split sends control to both x and y, and x and y jump to each other, so their cycle has two
    // ways in.
    b.Link(b.Entry(), {split}).Link(split, {x, y}).Link(x, {y}).Link(y, {x});
    std::ostringstream dot;
    b.Graph().WriteDot(dot, true);
    // split is node 3, the first node made after the three fixed ones. Its loop level is shown as
    // "I.R. -> I.R.".
    EXPECT_THAT(dot.str(), HasSubstr("3 Branch\\n? [Loop Level = I.R. -> I.R.]\"];"));
}

TEST(CfgDumpTest, CallWithoutTargetCannotBeDrawn) {
    IrBuilder b;
    // A call made without a name has no target.
    b.Call();
    std::ostringstream dot;
    // InternalError returns the text of the check that failed.
    EXPECT_EQ(InternalError([&] { b.Graph().WriteDot(dot, true); }), "!\"Call must have target\"");
}

TEST(CfgDumpTest, DescribeNode) {
    IrBuilder b("fn");
    Cfg& cfg = b.Graph();
    CfgManager& m = b.Manager();
    CfgNode* call = b.Call("callee");
    CfgNode* nopped = b.Call("other");
    // Setting the nopped flag directly makes DescribeNode prefix the description with "Nopped".
    nopped->flags_ |= kNodeNopped;
    CfgNode* branch = m.AddBranch(&cfg, b.Use("c"));
    CfgNode* expression = m.AddExpression(&cfg, b.Constant(4));
    expression->flags_ |= kNodeNopped;
    cfg.SetCurrentLocation(cfg.GetLocationManager()->MakeLocation("a.cpp", 7, 12));
    // EndScope has no name to show, so it is described by the location set just above it, as
    // line:column.
    auto endScope = cfg.AddNode(cfg.MakeNode(CfgNodeKind::EndScope));
    struct Row {
        const CfgNode* node;
        const char* text;
    };
    const Row rows[] = {
        {b.Entry(), "Entry fn"},
        {b.Exit(), "Exit fn"},
        {b.ExceptionExit(), "ExceptionExit fn"},
        {call, "Call callee"},
        {nopped, "Nopped Call other"},
        {call->GetReturnNode(), "CallReturn callee"},
        {call->GetUnwindNode(), "CallUnwind callee"},
        {branch, "Branch Operator::Symbol(c)"},
        {expression, "Nopped Expression CST(4)"},
        {m.AddDeclaration(&cfg, b.Variable("v")), "Declaration v"},
        {endScope, "EndScope 7:12"},
        {m.AddCatchEnd(&cfg), "CatchEnd"},
    };
    // Rows cover each fixed node, both halves of a triple, a branch, an expression, a declaration
    // and two nodes described by kind alone.
    for (const Row& row : rows) {
        EXPECT_EQ(cfg.DescribeNode(row.node), row.text);
    }
}

}  // namespace
}  // namespace Qor::IR
