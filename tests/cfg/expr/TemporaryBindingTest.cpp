#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExpressionFixture.h"

namespace Qor::IR {
namespace {

class TemporaryBindingTest : public Testing::ExpressionFixture {
protected:
    Symbol* Temporary(std::string_view name) {
        return Variable(name, Int(), SymbolKind::Temporary);
    }
    Expression* Use(Symbol* symbol) { return em.MakeSymbol(symbol); }

    // Counts over all roots, then binds them, as the graph's finishing step does.
    void Run(const std::vector<Expression*>& roots) {
        TemporaryBinding binding(em);
        for (Expression* root : roots) {
            binding.Count(root);
        }
        for (Expression* root : roots) {
            binding.Bind(root);
        }
    }

    static void ExpectBound(const Expression* occurrence, const Expression* value,
                            bool isDefinition) {
        EXPECT_EQ(occurrence->GetTemporaryValue(), value);
        EXPECT_EQ(occurrence->IsNotDefiningOccurrence(), !isDefinition);
    }
    static void ExpectUnbound(const Expression* occurrence) {
        EXPECT_EQ(occurrence->GetTemporaryValue(), nullptr);
        EXPECT_TRUE(occurrence->IsNotDefiningOccurrence());
    }
};

// One definition (2) and one plain read (3) make exactly 5: bound.
TEST_F(TemporaryBindingTest, OneDefinitionAndOnePlainReadBind) {
    Symbol* t = Temporary("t");
    Expression* value = Bin(Operator::Plus, Sym("x"), Const(1));
    Expression* def = Use(t);
    Expression* read = Use(t);
    Run({em.MakeAssign(def, value), Bin(Operator::Multiply, read, Const(2))});
    ExpectBound(def, value, true);
    ExpectBound(read, value, false);
}

TEST_F(TemporaryBindingTest, PlainReadsAtAnyDepthAndAsARoot) {
    for (int shape = 0; shape < 3; ++shape) {
        Symbol* t = Temporary("t" + std::to_string(shape));
        Expression* value = Const(9);
        Expression* read = Use(t);
        Expression* root = read;
        if (shape == 1) {
            root = Un(Operator::Dereference, Bin(Operator::Plus, read, Const(1)));
        } else if (shape == 2) {
            root = em.MakeAssign(Sym("y"), read);
        }
        Run({em.MakeAssign(Use(t), value), root});
        ExpectBound(read, value, false);
    }
}

TEST_F(TemporaryBindingTest, OtherScoresLeaveEveryOccurrenceUnbound) {
    struct Case {
        const char* what;
        // Builds the roots that use t beyond its definition.
        std::function<std::vector<Expression*>(Expression* use)> uses;
    };
    const Case cases[] = {
        {"no read (2)", [](Expression*) { return std::vector<Expression*>{}; }},
        {"two reads (8)",
         [this](Expression* use) {
             return std::vector<Expression*>{use, em.MakeAssign(Sym("y"), use)};
         }},
        {"compound assignment (6)",
         [this](Expression* use) {
             return std::vector<Expression*>{Bin(Operator::AssignPlus, use, Const(1))};
         }},
        {"written inside an expression (6)",
         [this](Expression* use) {
             return std::vector<Expression*>{
                 Bin(Operator::Plus, em.MakeAssign(use, Const(1)), Const(2))};
         }},
        {"second definition (4)",
         [this](Expression* use) {
             return std::vector<Expression*>{em.MakeAssign(use, Const(5))};
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Symbol* t = Temporary("t" + std::to_string(n++));
        Expression* def = Use(t);
        Expression* use = Use(t);
        std::vector<Expression*> roots = c.uses(use);
        roots.insert(roots.begin(), em.MakeAssign(def, Const(7)));
        Run(roots);
        ExpectUnbound(def);
        if (roots.size() > 1) {
            ExpectUnbound(use);
        }
    }
}

TEST_F(TemporaryBindingTest, OnlyTemporariesTakePart) {
    Expression* def = Sym("local");
    Expression* read = em.MakeSymbol(def->GetSymbol());
    Run({em.MakeAssign(def, Const(1)), read});
    EXPECT_EQ(def->GetTemporaryValue(), nullptr);
    EXPECT_FALSE(def->IsNotDefiningOccurrence());
    EXPECT_EQ(read->GetTemporaryValue(), nullptr);
    EXPECT_FALSE(read->IsNotDefiningOccurrence());
}

TEST_F(TemporaryBindingTest, TemporariesAreScoredApart) {
    Symbol* bound = Temporary("a");
    Symbol* unbound = Temporary("b");
    Expression* value = Const(1);
    Expression* readA = Use(bound);
    Expression* readB = Use(unbound);
    Run({em.MakeAssign(Use(bound), value), em.MakeAssign(Use(unbound), Const(2)),
         Bin(Operator::Plus, readA, readB), Bin(Operator::AssignMinus, Use(unbound), Const(1))});
    ExpectBound(readA, value, false);
    ExpectUnbound(readB);
}

}  // namespace
}  // namespace Qor::IR
