#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "qorx/PathExpr.h"

namespace Qor::IR {
class Expression;
class Type;
}  // namespace Qor::IR

namespace Qor::Host {

class PathTable;

// The access paths of expressions, made in a PathTable and kept per
// expression (expressions are identified by address; the paths are kept in a
// slot chosen by the expression's ordinal, so that the few hundred
// expressions of a tree, made together, take neighbouring slots).
//
// - The location of an expression is the object it designates: a variable
//   (Symbol), `*x` (Dereference), `x.f` (Dot), `x->f` (Arrow), an element of
//   an array (Index: the array itself, elements are not told apart) or of what
//   a pointer points to (Index: the pointee). Casts keep their operand's
//   location. Other expressions have none.
// - The pointee of a pointer-valued expression is the object it points to:
//   `*x`'s location for x with a location, the operand's location for an
//   Address or a cast that binds a reference, the pointer operand's pointee
//   for pointer arithmetic (`p + 1` points into what p points to).
//
// Trees are walked with an explicit stack, so expression depth is not limited
// by the call stack.
class ExpressionPaths {
public:
    explicit ExpressionPaths(PathTable& table) : table_(table), slots_(kSlots) {}

    // The location of `expression` (empty for null or none).
    Qorx::PathExpr GetLocation(const IR::Expression* expression);
    // The object `expression` points to (empty when unknown). `pointeeType` is
    // the type to give a new dereference step when the expression's own type
    // does not tell it (may be null).
    Qorx::PathExpr GetPointee(const IR::Expression* expression, IR::Type* pointeeType = nullptr);
    // The path a call argument hands the callee: what it points to when it is
    // an address (Address, a bound reference, pointer arithmetic), else its
    // location.
    Qorx::PathExpr GetArgumentPath(const IR::Expression* expression);

    PathTable& GetTable() const { return table_; }
    // Forgets the paths kept so far (the paths themselves stay in the table).
    // Callers that are done with a tree forget it, so that what is kept stays
    // small however large the function is.
    void Forget();

    struct Paths {
        Qorx::PathExpr location;
        // Set only where the pointee is not simply `*location` (an address).
        Qorx::PathExpr pointee;
    };
    // Both paths of a non-null expression, computed on first use. The
    // reference stays valid until Forget.
    const Paths& Compute(const IR::Expression* expression);

private:
    struct Slot {
        const IR::Expression* expression = nullptr;
        Paths paths;
    };
    // Slots by ordinal modulo their number: a tree spanning fewer ordinals
    // never has two expressions in one slot.
    static constexpr std::size_t kSlots = 4096;

    Paths ComputeOne(const IR::Expression* expression);
    // The pointee from already computed paths of `expression`.
    Qorx::PathExpr PointeeOf(const IR::Expression* expression, IR::Type* pointeeType);
    // The kept paths of `expression`, or null.
    const Paths* Find(const IR::Expression* expression) const;
    const Paths& At(const IR::Expression* expression) const;
    void Keep(const IR::Expression* expression, const Paths& paths);

    PathTable& table_;
    // Never resized, so that references to kept paths stay valid.
    std::vector<Slot> slots_;
    // The slots in use, for Forget.
    std::vector<std::size_t> kept_;
    // The walk of Compute, kept for the next.
    std::vector<std::pair<const IR::Expression*, std::size_t>> stack_;
    // Paths of expressions whose slot was taken (or without an ordinal).
    std::unordered_map<const IR::Expression*, Paths> others_;
};

}  // namespace Qor::Host
