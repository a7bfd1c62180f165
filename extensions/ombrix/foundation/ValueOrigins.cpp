/*
 * Finds the variables that a copied value may give access to, by a depth-first walk over the
 * expression tree with an explicit stack of expression and mode pairs. The walk starts in Pointer
 * mode. Each operator either pushes the children that carry the value, possibly switching mode, or
 * ends that branch. A Symbol leaf adds an origin whose pointee flag is true exactly when it was
 * reached in Pointer mode. GivesWriteAccess decides which members of an aggregate initialiser are
 * followed, and origins are not deduplicated.
 */
#include "extensions/ombrix/foundation/ValueOrigins.h"

#include <utility>

#include "cfg/expr/Expression.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"

namespace Qor::Ombrix {
namespace {

using IR::Operator;

// How an expression is looked at: as a pointer value (what it points to
// matters) or as an object whose address is taken or to which a reference is
// bound.
enum class Mode { Pointer, Address };

// Arrays and references count with pointers because each can designate an object held elsewhere; a
// null type gives false.
bool IsPointerLike(const IR::Type* type) {
    return type != nullptr && (type->IsPointer() || type->IsArray() || type->IsReference());
}

bool IsArray(const IR::Type* type) {
    return type != nullptr && type->IsArray();
}

// `access` must not be null; only the accessed member's own `mutable` fact is checked.
bool IsMutableMember(const IR::Expression* access) {
    return IR::ConstFacts::Has(access->GetSymbol(), IR::ConstFacts::kMutable);
}

}  // namespace

// A null type gives true, so an unknown type is taken to give write access. Arrays and non-pointer
// types give false. For example, `int&` gives true, `const int*` gives false, and a pointer with
// no known pointee gives true.
bool GivesWriteAccess(const IR::Type* type) {
    if (type == nullptr) {
        return true;
    }
    if (!type->IsPointer() && !type->IsReference()) {
        return false;
    }
    const IR::Type* pointee = type->GetPointee();
    return pointee == nullptr || !pointee->IsConst();
}

std::vector<ValueOrigin> ValueOrigins(const IR::Expression* value) {
    std::vector<ValueOrigin> origins;
    std::vector<std::pair<const IR::Expression*, Mode>> stack;
    if (value != nullptr) {
        stack.emplace_back(value, Mode::Pointer);
    }
    auto push = [&](const IR::Expression* e, Mode mode) {
        if (e != nullptr) {
            stack.emplace_back(e, mode);
        }
    };
    // The stack is last in, first out, so siblings pushed in order are handled in reverse order,
    // and a symbol reached twice is recorded twice.
    while (!stack.empty()) {
        auto [e, mode] = stack.back();
        stack.pop_back();
        const Operator op = e->GetKind();
        const std::size_t children = e->GetChildCount();
        const IR::Expression* first = children > 0 ? e->GetChild(0) : nullptr;
        // A cast switches to Address mode when the walk is already in Address mode, when it binds
        // a reference to a non-pointer operand (`(int&)x` records x as itself), or when its
        // operand is an array that decays. Otherwise Pointer mode is kept, so `(T*)p` records what
        // p points to.
        if (IR::IsCastOperator(op)) {
            if (first == nullptr) {
                continue;
            }
            // A reference bound to an object, or an array that decays, gives
            // access to the object itself.
            const bool binds = e->GetType() != nullptr && e->GetType()->IsReference() &&
                               !IsPointerLike(first->GetType());
            push(first, mode == Mode::Address || binds || IsArray(first->GetType())
                            ? Mode::Address
                            : Mode::Pointer);
            continue;
        }
        switch (op) {
            case Operator::Symbol:
                if (e->GetSymbol() != nullptr) {
                    origins.push_back(ValueOrigin{e->GetSymbol(), mode == Mode::Pointer});
                }
                break;
            // Children are pushed from the second one on, so the first child (the condition of
            // `?:`) is never followed; the branches keep the current mode.
            case Operator::Question:
                for (std::size_t i = 1; i < children; ++i) {
                    push(e->GetChild(i), mode);
                }
                break;
            // Members are always followed in Pointer mode, whatever the current mode. An
            // array-typed member is skipped unless it is itself an initialiser, because
            // GivesWriteAccess returns false for arrays.
            case Operator::StructInit:
            case Operator::ArrayInit:
                for (std::size_t i = 0; i < children; ++i) {
                    const IR::Expression* member = e->GetChild(i);
                    if (member != nullptr && (member->GetKind() == Operator::StructInit ||
                                              member->GetKind() == Operator::ArrayInit ||
                                              (IsPointerLike(member->GetType()) &&
                                               GivesWriteAccess(member->GetType())))) {
                        push(member, Mode::Pointer);
                    }
                }
                break;
            default:
                // In Pointer mode only arithmetic, `&` and assignment pass the value on; for an
                // assignment that is its right operand. Any other operator, such as an Arrow that
                // reads `p->next`, ends the branch with no origin.
                if (mode == Mode::Pointer) {
                    if (op == Operator::Plus || op == Operator::Minus) {
                        for (std::size_t i = 0; i < children; ++i) {
                            const IR::Expression* operand = e->GetChild(i);
                            if (operand != nullptr && IsPointerLike(operand->GetType())) {
                                push(operand,
                                     IsArray(operand->GetType()) ? Mode::Address : Mode::Pointer);
                            }
                        }
                    } else if (op == Operator::Address) {
                        push(first, Mode::Address);
                    } else if (op == Operator::Assign && children > 1) {
                        push(e->GetChild(1), Mode::Pointer);
                    }
                    break;
                }
                // In Address mode, `*p` and `p->m` reach the object p points to, so p is followed
                // in Pointer mode, while `x.m` keeps Address mode for x. Tracing `&p->m`: Address
                // pushes `p->m` in Address mode, Arrow pushes p in Pointer mode, and p is recorded
                // with pointee true.
                if (op == Operator::Dereference) {
                    push(first, Mode::Pointer);
                } else if (op == Operator::Arrow) {
                    if (!IsMutableMember(e)) {
                        push(first, Mode::Pointer);
                    }
                } else if (op == Operator::Dot) {
                    if (!IsMutableMember(e)) {
                        push(first, Mode::Address);
                    }
                } else if (op == Operator::Index) {
                    // In `a[i]` only the pointer-like operands are followed, so the integer index
                    // adds nothing.
                    for (std::size_t i = 0; i < children; ++i) {
                        const IR::Expression* operand = e->GetChild(i);
                        if (operand != nullptr && IsPointerLike(operand->GetType())) {
                            push(operand,
                                 IsArray(operand->GetType()) ? Mode::Address : Mode::Pointer);
                        }
                    }
                }
                break;
        }
    }
    return origins;
}

}  // namespace Qor::Ombrix
