/*
 * Tests TemporaryBinding, which first counts every occurrence of each temporary over a set of root
 * expressions and then binds them. Going by the case labels below, a definition scores 2 and a
 * plain read 3. A temporary whose total is exactly 5 has its occurrences linked to the assigned
 * value, and any other total leaves them unbound. The fixture builds Int temporaries and fresh
 * occurrence expressions, and Run applies Count to all roots before any Bind. ExpectBound and
 * ExpectUnbound check the value link together with the not-defining flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExpressionFixture.h"

namespace Qor::IR {
namespace {

class TemporaryBindingTest : public Testing::ExpressionFixture {
protected:
    // Builds an Int symbol of the temporary kind; only this kind takes part in binding, as
    // OnlyTemporariesTakePart checks.
    Symbol* Temporary(std::string_view name) {
        return Variable(name, Int(), SymbolKind::Temporary);
    }
    // Each call makes a new occurrence node, so a definition and a read of one symbol are distinct
    // expressions whose results are checked apart.
    Expression* Use(Symbol* symbol) { return em.MakeSymbol(symbol); }

    // Counts over all roots, then binds them, as the graph's finishing step does.
    void Run(const std::vector<Expression*>& roots) {
        TemporaryBinding binding(em);
        for (Expression* root : roots) {
            binding.Count(root);
        }
        // Bind starts only after every root is counted, because whether a temporary binds depends
        // on its total score over all roots.
        for (Expression* root : roots) {
            binding.Bind(root);
        }
    }

    // A bound definition keeps the defining flag (IsNotDefiningOccurrence false), while a bound
    // read is marked not defining.
    static void ExpectBound(const Expression* occurrence, const Expression* value,
                            bool isDefinition) {
        EXPECT_EQ(occurrence->GetTemporaryValue(), value);
        EXPECT_EQ(occurrence->IsNotDefiningOccurrence(), !isDefinition);
    }
    // Every occurrence of an unbound temporary, the definition included, ends with no value and is
    // marked not defining.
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

// Shape 0 makes the read itself a root, shape 1 nests it under a dereference of a sum, and shape 2
// puts it on the right of an assignment to y; each counts as one plain read.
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
             // The same use node appears twice, once as a root and once inside the assignment, so
             // it is counted twice: 2 + 3 + 3 = 8.
             return std::vector<Expression*>{use, em.MakeAssign(Sym("y"), use)};
         }},
        {"compound assignment (6)",
         [this](Expression* use) {
             // Using t as the target of += scores 4 here, giving 2 + 4 = 6.
             return std::vector<Expression*>{Bin(Operator::AssignPlus, use, Const(1))};
         }},
        {"written inside an expression (6)",
         [this](Expression* use) {
             return std::vector<Expression*>{
                 Bin(Operator::Plus, em.MakeAssign(use, Const(1)), Const(2))};
         }},
        {"second definition (4)",
         [this](Expression* use) {
             // Assigning to t again adds a second definition: 2 + 2 = 4.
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
        // In the no-read case use sits in no root, so only def is checked.
        if (roots.size() > 1) {
            ExpectUnbound(use);
        }
    }
}

TEST_F(TemporaryBindingTest, OnlyTemporariesTakePart) {
    Expression* def = Sym("local");
    // The read shares the plain local's symbol, which is not a temporary.
    Expression* read = em.MakeSymbol(def->GetSymbol());
    Run({em.MakeAssign(def, Const(1)), read});
    // Neither occurrence gets a value, and unlike an unbound temporary the not-defining flag stays
    // false on both.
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
    // a scores 2 + 3 = 5. b scores 2 for its definition, 3 for its read and 4 for the -=, 9 in
    // all. So only a binds, even though both reads sit in the same sum.
    Run({em.MakeAssign(Use(bound), value), em.MakeAssign(Use(unbound), Const(2)),
         Bin(Operator::Plus, readA, readB), Bin(Operator::AssignMinus, Use(unbound), Const(1))});
    ExpectBound(readA, value, false);
    ExpectUnbound(readB);
}

// Temporaries of two symbol managers share ordinals, one is made far from the
// others, and the roots are bound out of turn (walked again): the scores stay
// apart and every occurrence ends as when the roots are bound in turn.
TEST_F(TemporaryBindingTest, SharedOrdinalsAndRootsOutOfTurn) {
    auto otherLocals = Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    Symbol* mine = Temporary("m");
    // The fillers push far's ordinal well past mine's.
    for (int i = 0; i < 5000; ++i) {
        Temporary("filler" + std::to_string(i));
    }
    Symbol* far = Temporary("far");
    Symbol* theirs = nullptr;
    // Makes temporaries in the second manager until one reaches mine's ordinal, so two distinct
    // symbols share an ordinal; the assert confirms the loop stopped on an exact match.
    for (int i = 0; theirs == nullptr || theirs->GetOrdinal() < mine->GetOrdinal(); ++i) {
        theirs = otherLocals->MakeVariable("o" + std::to_string(i), SymbolKind::Temporary, Int(),
                                           nullptr);
    }
    ASSERT_EQ(theirs->GetOrdinal(), mine->GetOrdinal());
    for (bool inTurn : {true, false}) {
        SCOPED_TRACE(inTurn ? "in turn" : "out of turn");
        Expression* mineValue = Const(1);
        Expression* farValue = Const(2);
        Expression* mineRead = Use(mine);
        Expression* theirsRead = Use(theirs);
        Expression* farRead = Use(far);
        // mine and far each score 5. theirs has two definitions and a read, 2 + 3 + 2 = 7, so it
        // stays unbound.
        std::vector<Expression*> roots = {
            em.MakeAssign(Use(theirs), Const(3)),  // counted first: theirs has no read
            em.MakeAssign(Use(mine), mineValue),
            em.MakeAssign(Use(far), farValue),
            Bin(Operator::Plus, Bin(Operator::Plus, mineRead, theirsRead), farRead),
            em.MakeAssign(Use(theirs), Const(4)),
        };
        TemporaryBinding binding(em);
        for (Expression* root : roots) {
            binding.Count(root);
        }
        if (!inTurn) {
            // Moves the read root ahead of mine's definition, so Bind meets the reads before the
            // value they bind to.
            std::swap(roots[1], roots[3]);
        }
        for (Expression* root : roots) {
            binding.Bind(root);
        }
        ExpectBound(mineRead, mineValue, false);
        ExpectBound(farRead, farValue, false);
        ExpectUnbound(theirsRead);
    }
}

}  // namespace
}  // namespace Qor::IR
