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

// Calls onTemporary(expr, symbol, mode, assignedValue) for every Symbol
// occurrence of a temporary under root. Iterative: trees may be very deep.
// `stack` is empty and left empty.
template <typename Visit, typename OnTemporary>
void WalkTemporaries(Expression* root, std::vector<Visit>& stack, OnTemporary&& onTemporary) {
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

std::uint32_t TemporaryBinding::IndexOf(const Symbol* symbol, bool enter) {
    const std::uint32_t ordinal = symbol->GetOrdinal();
    if (ordinal != Symbol::kNoOrdinal && base_ == kNone && enter) {
        base_ = ordinal;
    }
    std::size_t slot = byOrdinal_.size();
    if (ordinal != Symbol::kNoOrdinal && base_ != kNone && ordinal >= base_) {
        slot = ordinal - base_;
        if (slot < byOrdinal_.size() && byOrdinal_[slot] != 0 &&
            scores_[byOrdinal_[slot] - 1].symbol == symbol) {
            return byOrdinal_[slot] - 1;
        }
    }
    if (others_.size() != 0) {
        if (const std::uint32_t* found = others_.Find(symbol); found != nullptr) {
            return *found;
        }
    }
    if (!enter) {
        return kNone;
    }
    const auto index = static_cast<std::uint32_t>(scores_.size());
    scores_.push_back(Score{symbol, 0, nullptr});
    // Slots up to a few times the temporaries met: a symbol far off (made
    // long before or after the others) is kept by address instead.
    if (slot < byOrdinal_.size() ? byOrdinal_[slot] == 0 : slot < 4 * scores_.size() + 1024) {
        if (slot >= byOrdinal_.size()) {
            byOrdinal_.resize(slot + 1, 0);
        }
        byOrdinal_[slot] = index + 1;
    } else {
        others_.TryEmplace(symbol, index);
    }
    return index;
}

void TemporaryBinding::Count(Expression* root) {
    WalkTemporaries(
        root, stack_,
        [this](Expression* expr, Symbol* symbol, std::uint32_t mode, Expression* assignedValue) {
            const std::uint32_t index = IndexOf(symbol, true);
            Score& score = scores_[index];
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
            occurrences_.push_back(Occurrence{expr, index, mode == kWritten});
        });
    counted_.push_back(CountedRoot{root, occurrences_.size()});
}

void TemporaryBinding::Apply(Expression* expr, std::uint32_t temporary, bool written) {
    const Score* score = temporary != kNone ? &scores_[temporary] : nullptr;
    if (score != nullptr && score->score == kBindableScore) {
        manager_.SetTemporaryBinding(expr, score->definition, written);
    } else {
        manager_.SetTemporaryBinding(expr, nullptr, false);
    }
}

void TemporaryBinding::Bind(Expression* root) {
    if (nextBound_ < counted_.size() && counted_[nextBound_].root == root) {
        const std::size_t begin = nextBound_ == 0 ? 0 : counted_[nextBound_ - 1].end;
        const std::size_t end = counted_[nextBound_].end;
        ++nextBound_;
        for (std::size_t i = begin; i < end; ++i) {
            const Occurrence& occurrence = occurrences_[i];
            Apply(occurrence.expr, occurrence.temporary, occurrence.written);
        }
        return;
    }
    WalkTemporaries(root, stack_,
                    [this](Expression* expr, Symbol* symbol, std::uint32_t mode, Expression*) {
                        Apply(expr, IndexOf(symbol, false), mode == kWritten);
                    });
}

}  // namespace Qor::IR
