/*
 * Tests PrintCall and PrintNode, which turn a CFG node into source-like text. The fixture builds
 * call nodes by hand: the target, if any, goes in operands_, and the call kind and (kind,
 * argument) pairs go in the node's details. Those are the only fields the tests set for the
 * printer to read. Branch, Expression and Return nodes print their single expression, a Switch
 * without one prints ?, declarations print the declared variable, and Throw, Entry and EndScope
 * print nothing here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ExpressionFixture.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/ExpressionPrinter.h"

namespace Qor::IR {
namespace {

// Let a test print a node straight from a builder; the owned node lives until the end of the full
// expression.
std::string CallText(const std::unique_ptr<CfgNode>& node, std::uint32_t flags) {
    return PrintCall(node.get(), flags);
}
std::string NodeText(const std::unique_ptr<CfgNode>& node) {
    return PrintNode(node.get());
}

class NodePrinterTest : public Testing::ExpressionFixture {
protected:
    // Makes a function symbol by name through the global symbol manager, passing null for the
    // other two arguments.
    Symbol* Function(std::string_view name) {
        return em.GetGlobalSymbolManager()->MakeFunction(name, nullptr, nullptr);
    }
    // A call node of `callKind` to `target` with (kind, argument) pairs.
    std::unique_ptr<CfgNode> Call(Symbol* target, std::uint32_t callKind,
                                  std::vector<CallArgument> arguments) {
        auto node = std::make_unique<CfgNode>(CfgNodeKind::Call, nullptr);
        // With a null target operands_ stays empty, which the printer shows as ?.
        if (target != nullptr) {
            node->operands_.push_back(target);
        }
        node->EditDetails().callKind = callKind;
        node->EditDetails().arguments = std::move(arguments);
        return node;
    }
    // Arguments are ordinary unless a kind such as kArgumentReturn or kArgumentThis is given.
    static CallArgument Arg(Expression* e, std::uint32_t kind = kArgumentOrdinary) {
        return {kind, e};
    }
};

TEST_F(NodePrinterTest, Calls) {
    Symbol* f = Function("f");
    Expression* p = Sym("p", types.MakePointer(TypeKind::Pointer, Int()));
    Expression* obj = Sym("obj");
    // Call kind 0 prints the target and then the arguments in order, separated by a comma and a
    // space.
    EXPECT_EQ(CallText(Call(f, 0, {Arg(Sym("a")), Arg(Const(1))}), 1), "f(a, 1)");
    EXPECT_EQ(CallText(Call(nullptr, 0, {Arg(Sym("a"))}), 1), "?(a)");
    EXPECT_EQ(CallText(Call(f, 0, {}), 1), "f()");
    // Return and this arguments keep their position but carry a marker comment in front of their
    // value.
    EXPECT_EQ(CallText(Call(f, 0,
                            {Arg(Sym("r"), kArgumentReturn), Arg(p, kArgumentThis),
                             Arg(Bin(Operator::Plus, Sym("a"), Const(2)))}),
                       1),
              "f(/*return*/r, /*this*/p, a + 2)");
    // Member calls: the object first, with "." through an address and "->" otherwise.
    Symbol* m = Function("m");
    // Call kind 1 takes the this argument out of the argument list, and a compound pointer such as
    // p + 1 is wrapped in parentheses before ->.
    EXPECT_EQ(
        CallText(Call(m, 1, {Arg(em.MakeAddress(obj, nullptr), kArgumentThis), Arg(Sym("x"))}), 1),
        "obj.m(x)");
    EXPECT_EQ(CallText(Call(m, 1, {Arg(p, kArgumentThis)}), 1), "p->m()");
    EXPECT_EQ(CallText(Call(m, 1, {Arg(Bin(Operator::Plus, p, Const(1)), kArgumentThis)}), 1),
              "(p + 1)->m()");
    Expression* member = em.MakeMemberAccess(Operator::Dot, obj, FieldSymbol("S::inner"), Int());
    // The address of a member access is wrapped before the dot, and the field prints without its
    // S:: qualifier.
    EXPECT_EQ(CallText(Call(m, 1, {Arg(em.MakeAddress(member, nullptr), kArgumentThis)}), 1),
              "(obj.inner).m()");
    // A member call without an object has nothing to put in front.
    EXPECT_EQ(CallText(Call(m, 1, {}), 1), "m()");
    // Flags reach the arguments.
    EXPECT_EQ(CallText(Call(f, 0, {Arg(Const(16))}), 2), "f(0x10 /*16*/)");
}

TEST_F(NodePrinterTest, NodesByKind) {
    Expression* condition = Bin(Operator::LessThan, Sym("i"), Const(10));
    auto with = [](CfgNodeKind kind, Expression* e) {
        auto node = std::make_unique<CfgNode>(kind, nullptr);
        if (e != nullptr) {
            node->expressions_.push_back(e);
        }
        return node;
    };
    // A null node prints as the empty string.
    EXPECT_EQ(PrintNode(nullptr), "");
    EXPECT_EQ(NodeText(with(CfgNodeKind::Branch, condition)), "i < 10");
    EXPECT_EQ(NodeText(with(CfgNodeKind::Switch, nullptr)), "?");
    EXPECT_EQ(NodeText(with(CfgNodeKind::Expression, condition)), "i < 10");
    EXPECT_EQ(NodeText(with(CfgNodeKind::Return, Sym("r"))), "r");
    EXPECT_EQ(NodeText(with(CfgNodeKind::Throw, nullptr)), "");
    // An Entry node ignores any expression pushed into it.
    EXPECT_EQ(NodeText(with(CfgNodeKind::Entry, condition)), "");
    EXPECT_EQ(NodeText(with(CfgNodeKind::EndScope, nullptr)), "");

    CfgNode declaration(CfgNodeKind::Declaration, nullptr);
    // The declared name drops its @2 suffix and is preceded by its type.
    declaration.operands_.push_back(Variable("x@2", Int()));
    EXPECT_EQ(PrintNode(&declaration), "int x");
    CfgNode untyped(CfgNodeKind::Declaration, nullptr);
    untyped.operands_.push_back(
        em.GetLocalSymbolManager()->MakeVariable("y", SymbolKind::Local, nullptr, nullptr));
    // Without a type, only the name is printed.
    EXPECT_EQ(PrintNode(&untyped), "y");

    // A call node given to PrintNode prints the same text as PrintCall with flags 1 in the tests
    // above.
    EXPECT_EQ(PrintNode(Call(Function("g"), 0, {Arg(Const(1))}).get()), "g(1)");
}

}  // namespace
}  // namespace Qor::IR
