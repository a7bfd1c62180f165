#include <cstdint>
#include <vector>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/Symbol.h"

namespace Qor::IR {

namespace {

// Access mode of an occurrence, a bit set handed down the tree.
constexpr std::uint32_t kWritten = 1;
constexpr std::uint32_t kRead = 16;

constexpr std::uint32_t kDefinitionScore = 2;
constexpr std::uint32_t kPlainReadScore = 3;
constexpr std::uint32_t kOtherUseScore = 6;
// One definition and one plain read: the only score that binds.
constexpr std::uint32_t kBindableScore = kDefinitionScore + kPlainReadScore;

struct Visit {
    Expression* expr;
    std::uint32_t mode;
    // The right side of the assignment whose left side this is (else null).
    Expression* assignedValue;
};

// Calls onTemporary(expr, symbol, mode, assignedValue) for every Symbol
// occurrence of a temporary under root. Iterative: trees may be very deep.
template <typename OnTemporary>
void WalkTemporaries(Expression* root, OnTemporary&& onTemporary) {
    std::vector<Visit> stack;
    stack.push_back({root, 0, nullptr});
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        Expression* expr = visit.expr;
        if (expr == nullptr) {
            continue;
        }
        const Operator op = expr->GetKind();
        if (op == Operator::Symbol) {
            Symbol* symbol = expr->GetSymbol();
            if (symbol != nullptr && symbol->IsTemporary()) {
                onTemporary(expr, symbol, visit.mode, visit.assignedValue);
            }
        }
        const auto children = expr->GetChildren();
        // Pushed last to first so that children are visited in order.
        for (std::size_t i = children.size(); i-- > 0;) {
            Visit child{children[i], visit.mode | kRead, nullptr};
            if (op == Operator::Assign && i == 0) {
                child.mode = visit.mode | kWritten;
                child.assignedValue = children.size() > 1 ? children[1] : nullptr;
            } else if (op == Operator::Assign && i == 1) {
                child.mode = kRead;
            } else if (IsCompoundAssignOperator(op) && i == 0) {
                child.mode = kWritten | kRead;
            } else if (IsCompoundAssignOperator(op) && i == 1) {
                child.mode = kRead;
            }
            stack.push_back(child);
        }
    }
}

}  // namespace

void TemporaryBinding::Count(Expression* root) {
    WalkTemporaries(
        root, [this](Expression*, Symbol* symbol, std::uint32_t mode, Expression* assignedValue) {
            Score& score = scores_[symbol];
            std::uint32_t add = 0;
            if (mode == kWritten) {
                add = kDefinitionScore;
                score.definition = assignedValue;
            } else if ((mode | kRead) == kRead) {
                add = kPlainReadScore;
            } else {
                add = kOtherUseScore;
            }
            // Once past the bindable score a temporary never binds, so the sum
            // stops growing there (no wrap-around on huge graphs).
            if (score.score <= kBindableScore) {
                score.score += add;
            }
        });
}

void TemporaryBinding::Bind(Expression* root) {
    WalkTemporaries(root,
                    [this](Expression* expr, Symbol* symbol, std::uint32_t mode, Expression*) {
                        const Score* found = scores_.Find(symbol);
                        if (found != nullptr && found->score == kBindableScore) {
                            manager_.SetTemporaryBinding(expr, found->definition, mode == kWritten);
                        } else {
                            manager_.SetTemporaryBinding(expr, nullptr, false);
                        }
                    });
}

}  // namespace Qor::IR
