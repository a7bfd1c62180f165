// Expression trees nested far deeper than any native stack could recurse:
// every walk over them must use its own stack.
#include <gtest/gtest.h>

#include <string>

#include "ExpressionFixture.h"
#include "cfg/expr/DebugPrinter.h"
#include "cfg/expr/ExpressionPrinter.h"

namespace Qor::IR {
namespace {

// Each builder adds one level per step, so every deep tree here has 100000 nested operators.
constexpr int kDepth = 100000;

class DeepTreeTest : public Testing::ExpressionFixture {
protected:
    // Plus(Plus(...Plus(leaf, 1)..., 1), 1), kDepth levels.
    Expression* LeftChain(Expression* leaf) {
        Expression* e = leaf;
        for (int i = 0; i < kDepth; ++i) {
            e = Bin(Operator::Plus, e, Const(1));
        }
        return e;
    }
    // Plus(1, Plus(1, ...Plus(1, leaf)...)), kDepth levels.
    Expression* RightChain(Expression* leaf) {
        Expression* e = leaf;
        for (int i = 0; i < kDepth; ++i) {
            e = Bin(Operator::Plus, Const(1), e);
        }
        return e;
    }
};

TEST_F(DeepTreeTest, SourcePrinting) {
    const std::string left = Print(LeftChain(Sym("a")));
    // Every level but the root is parenthesised: "(" ... ") + 1".
    EXPECT_EQ(left.size(), std::string("a").size() + kDepth * std::string(" + 1").size() +
                               (kDepth - 1) * std::string("()").size());
    // The first kDepth - 1 characters are all '(', one for each parenthesised level.
    EXPECT_EQ(left.find_first_not_of('('), static_cast<std::size_t>(kDepth - 1));
    // After the parentheses comes the innermost sum "a + 1", then the closing parenthesis of each
    // level.
    EXPECT_EQ(left.substr(kDepth - 1, 11), "a + 1) + 1)");
    EXPECT_EQ(left.substr(left.size() - 10), ") + 1) + 1");

    // A right-nested chain puts the parentheses at the end instead: "1 + (1 + (... 1 + a)...)".
    const std::string right = Print(RightChain(Sym("a")));
    EXPECT_EQ(right.substr(0, 9), "1 + (1 + ");
    // Worked: the last character that is not ')' is the 'a' at size - kDepth, leaving kDepth - 1
    // closing parentheses.
    EXPECT_EQ(right.find_last_not_of(')'), right.size() - kDepth);
    EXPECT_EQ(right.substr(right.size() - kDepth - 4, 6), "1 + a)");
}

TEST_F(DeepTreeTest, DebugPrinting) {
    const std::string text = DebugString(LeftChain(Sym("a")));
    const std::string level = "Operator::Plus(";
    EXPECT_EQ(text.substr(0, 2 * level.size()), level + level);
    // Each level adds "Operator::Plus(" and ",CST(1))", and the leaf adds "Operator::Symbol(a)"
    // once.
    EXPECT_EQ(text.size(), kDepth * (level.size() + std::string(",CST(1))").size()) +
                               std::string("Operator::Symbol(a)").size());
}

TEST_F(DeepTreeTest, TemporaryBindingWalk) {
    // A temporary t is assigned 3, and a read of t sits at the bottom of the deep chain.
    Symbol* t = Variable("t", Int(), SymbolKind::Temporary);
    Expression* value = Const(3);
    Expression* def = em.MakeSymbol(t);
    Expression* read = em.MakeSymbol(t);
    Expression* definition = em.MakeAssign(def, value);
    Expression* deep = LeftChain(read);
    TemporaryBinding binding(em);
    // Both trees are counted before either is bound.
    binding.Count(definition);
    binding.Count(deep);
    binding.Bind(definition);
    binding.Bind(deep);
    // The read at depth 100000 is bound to the assigned value and marked as not defining, while
    // the assignment's target stays a defining occurrence.
    EXPECT_EQ(read->GetTemporaryValue(), value);
    EXPECT_TRUE(read->IsNotDefiningOccurrence());
    EXPECT_FALSE(def->IsNotDefiningOccurrence());
}

TEST_F(DeepTreeTest, SkipCastsAndRebuild) {
    Expression* x = Sym("x");
    Expression* e = x;
    for (int i = 0; i < kDepth; ++i) {
        // Static and implicit casts alternate, so SkipCasts has to skip both kinds.
        e = Un(i % 2 == 0 ? Operator::StaticCast : Operator::ImplicitCast, e);
    }
    EXPECT_EQ(e->SkipCasts(), x);
    Expression* chain = LeftChain(x);
    // With no new children Rebuild copies only the root and keeps the original children, so the
    // deep chain is shared rather than copied.
    Expression* copy = em.Rebuild(chain, {});
    EXPECT_NE(copy, chain);
    EXPECT_EQ(copy->GetChild(0), chain->GetChild(0));
}

}  // namespace
}  // namespace Qor::IR
