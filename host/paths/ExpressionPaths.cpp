/*
 * Computes and caches the location and pointee access paths of IR expressions. Compute walks a
 * tree in post-order on the reused stack_ and calls ComputeOne on each node not yet kept, after
 * all its children, so ComputeOne reads children through At without recursion. Keep stores the
 * results in a fixed slot chosen by ordinal modulo kSlots, or in others_ when that slot is taken.
 * Find checks the slot, then the map. Forget empties both while the paths stay in the PathTable.
 */
#include "host/paths/ExpressionPaths.h"

#include <utility>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "host/paths/PathTable.h"
#include "utility/Assert.h"

namespace Qor::Host {
namespace {

using IR::Operator;

// Arrays count as pointers here, so arithmetic on an array operand is treated as pointer
// arithmetic.
bool IsPointerTyped(const IR::Expression* expression) {
    return expression != nullptr && expression->GetType() != nullptr &&
           (expression->GetType()->IsPointer() || expression->GetType()->IsArray());
}

bool IsReferenceTyped(const IR::Expression* expression) {
    return expression != nullptr && expression->GetType() != nullptr &&
           expression->GetType()->IsReference();
}

// Null for any other type, so callers fall back to the type they were given.
IR::Type* PointeeTypeOf(const IR::Type* type) {
    if (type == nullptr) {
        return nullptr;
    }
    if (type->IsPointer() || type->IsReference()) {
        return type->GetPointee();
    }
    if (type->IsArray()) {
        return type->GetElementType();
    }
    return nullptr;
}

const IR::Expression* Child(const IR::Expression* expression, std::size_t index) {
    return index < expression->GetChildCount() ? expression->GetChild(index) : nullptr;
}

}  // namespace

// Only the slots listed in kept_ are cleared, so forgetting costs as much as was kept, not all
// 4096 slots.
void ExpressionPaths::Forget() {
    for (std::size_t slot : kept_) {
        slots_[slot].expression = nullptr;
    }
    kept_.clear();
    others_.clear();
}

// A slot matches only when it holds this very expression; another expression sharing the slot was
// kept in others_, whose lookup is skipped while empty.
const ExpressionPaths::Paths* ExpressionPaths::Find(const IR::Expression* expression) const {
    const Slot& slot = slots_[expression->GetOrdinal() % kSlots];
    if (slot.expression == expression) {
        return &slot.paths;
    }
    if (others_.empty()) {
        return nullptr;
    }
    auto found = others_.find(expression);
    return found != others_.end() ? &found->second : nullptr;
}

// Requires `expression` to have been kept by Compute; asserts otherwise.
const ExpressionPaths::Paths& ExpressionPaths::At(const IR::Expression* expression) const {
    const Paths* paths = Find(expression);
    RUK_ASSERT(paths != nullptr);
    return *paths;
}

// Example: ordinals 5 and 4101 both take slot 5; the first one kept gets it, and the second goes
// to others_. Expressions without an ordinal always go to others_.
void ExpressionPaths::Keep(const IR::Expression* expression, const Paths& paths) {
    const std::uint32_t ordinal = expression->GetOrdinal();
    Slot& slot = slots_[ordinal % kSlots];
    if (ordinal != IR::Expression::kNoOrdinal && slot.expression == nullptr) {
        // Room first, so that a slot in use is always listed for Forget; the
        // list grows geometrically (room for one more each time would copy it
        // whole per expression).
        if (kept_.size() == kept_.capacity()) {
            kept_.reserve(kept_.empty() ? 64 : 2 * kept_.size());
        }
        kept_.push_back(ordinal % kSlots);
        slot.expression = expression;
        slot.paths = paths;
        return;
    }
    others_.emplace(expression, paths);
}

Qorx::PathExpr ExpressionPaths::GetLocation(const IR::Expression* expression) {
    return expression != nullptr ? Compute(expression).location : Qorx::PathExpr();
}

Qorx::PathExpr ExpressionPaths::GetPointee(const IR::Expression* expression,
                                           IR::Type* pointeeType) {
    if (expression == nullptr) {
        return {};
    }
    Compute(expression);
    return PointeeOf(expression, pointeeType);
}

// For `&x` and for a plain `x` this gives x's location; for `p + 1` the pointee of p.
Qorx::PathExpr ExpressionPaths::GetArgumentPath(const IR::Expression* expression) {
    if (expression == nullptr) {
        return {};
    }
    const Paths& paths = Compute(expression);
    return paths.pointee.IsValid() ? paths.pointee : paths.location;
}

// An explicit pointee wins. Otherwise the pointee is a new dereference of the location, typed from
// the location's pointer, reference or array type, else from `pointeeType`. An expression with
// neither path has no pointee.
Qorx::PathExpr ExpressionPaths::PointeeOf(const IR::Expression* expression, IR::Type* pointeeType) {
    if (expression == nullptr) {
        return {};
    }
    const Paths& paths = At(expression);
    if (paths.pointee.IsValid() || !paths.location.IsValid()) {
        return paths.pointee;
    }
    IR::Type* type = PointeeTypeOf(table_.GetType(paths.location));
    return table_.MakeDeref(paths.location, type != nullptr ? type : pointeeType, true);
}

// Children already kept are not pushed again, and each node is made only after all its children,
// as ComputeOne's At calls require.
const ExpressionPaths::Paths& ExpressionPaths::Compute(const IR::Expression* expression) {
    if (const Paths* found = Find(expression); found != nullptr) {
        return *found;
    }
    // Post-order over the children not computed yet.
    std::vector<std::pair<const IR::Expression*, std::size_t>>& stack = stack_;
    stack.clear();
    stack.emplace_back(expression, 0);
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->GetChildCount()) {
            const IR::Expression* child = current->GetChild(next++);
            if (child != nullptr && Find(child) == nullptr) {
                stack.emplace_back(child, 0);
            }
            continue;
        }
        const IR::Expression* done = current;
        stack.pop_back();
        if (Find(done) == nullptr) {
            Keep(done, ComputeOne(done));
        }
    }
    return At(expression);
}

// Index on an array keeps the array's location, and on a pointer gives the pointee. Address sets
// only a pointee. For Plus the pointer may be either operand (`1 + p`), for Minus only the first.
// Other non-cast operators get neither path.
ExpressionPaths::Paths ExpressionPaths::ComputeOne(const IR::Expression* e) {
    Paths paths;
    const Operator op = e->GetKind();
    const IR::Expression* first = Child(e, 0);
    switch (op) {
        case Operator::Symbol:
            paths.location = table_.MakeRoot(e->GetSymbol());
            break;
        case Operator::Dereference:
            paths.location = PointeeOf(first, e->GetType());
            break;
        case Operator::Arrow:
            paths.location =
                table_.MakeField(PointeeOf(first, nullptr), e->GetSymbol(), e->GetType());
            break;
        case Operator::Dot:
            if (first != nullptr) {
                paths.location = table_.MakeField(At(first).location, e->GetSymbol(), e->GetType());
            }
            break;
        case Operator::Index:
            if (first != nullptr && first->GetType() != nullptr && first->GetType()->IsArray()) {
                paths.location = At(first).location;
            } else {
                paths.location = PointeeOf(first, e->GetType());
            }
            break;
        case Operator::Address:
            if (first != nullptr) {
                paths.pointee = At(first).location;
            }
            break;
        case Operator::Plus:
        case Operator::Minus: {
            const IR::Expression* second = Child(e, 1);
            IR::Type* type = PointeeTypeOf(e->GetType());
            if (IsPointerTyped(first)) {
                paths.pointee = PointeeOf(first, type);
            } else if (op == Operator::Plus && IsPointerTyped(second)) {
                paths.pointee = PointeeOf(second, type);
            }
            break;
        }
        default:
            if (IR::IsCastOperator(op) && first != nullptr) {
                const Paths& operand = At(first);
                paths.location = operand.location;
                // A cast to a reference type of an object binds the reference to it.
                paths.pointee = IsReferenceTyped(e) && !IsReferenceTyped(first) ? operand.location
                                                                                : operand.pointee;
            }
            break;
    }
    return paths;
}

}  // namespace Qor::Host
