#pragma once

#include <vector>

namespace clang {
class Expr;
class FunctionDecl;
class MemberExpr;
class ParmVarDecl;
class Stmt;
}  // namespace clang

namespace Qor::IR {
class Symbol;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

struct LoweringContext;

// Writes on a lowered function's symbols the facts of IR::ConstFacts that the
// const checker needs from the source:
//
// - the function (a non-const member function): whether a const overload with
//   the same parameters, or another non-const overload that could take the
//   same calls, exists; the edits that make it const (" const" after
//   the parameter list of each declaration in the user's files), or that no
//   such edit can be made; whether it changes state its object owns
//   (ChangesOwnedState, ChangesMutableState);
// - each pointer parameter: whether an overload could take the same calls;
//   the edits that make its pointee const ("const " before the pointee type
//   in each declaration), or that none can be made; whether the function
//   changes state the pointee owns (as for a member function and `*this`).
//
// `parameters` holds the symbols of `function`'s declared parameters in order.
// Edits go to the declarations of the template pattern for an instantiation.
// Both members of an explicit-specialisation set (a member function template
// and its explicit specialisations) get "no edit": they could only change
// together.
void RecordConstFacts(LoweringContext& tu, const clang::FunctionDecl* function,
                      IR::Symbol* functionSymbol, const std::vector<IR::Symbol*>& parameters);

// The object whose logical constness is asked about: `*this` of the member
// function `function` (no parameter), or what its pointer parameter
// `parameter` points to.
struct StateRoot {
    const clang::FunctionDecl* function;
    const clang::ParmVarDecl* parameter = nullptr;

    // `this`, or the parameter, as written in the function's body.
    bool IsPointer(const clang::Expr* e) const;
    // A member of the object itself: `this->m`, `(*p).m`, `p->m`.
    bool IsMemberOfRoot(const clang::MemberExpr* member) const;
};

// Whether the function (with body) changes state that the root object owns
// through a pointer, smart-pointer or reference member: it calls a non-const
// member function on an object reached through one, writes to such an
// object, or hands out write access to one (returns a non-const pointer or
// reference to it, passes it to a function or constructor by non-const
// pointer or reference or in an aggregate, stores a pointer to it anywhere
// but in a local variable). Locals initialised from such state
// (`Rep* r = rep_;`) count as that state. For `*this`, a write reached
// through a link (a member pointing to its own class: `n->prev->next = ...`)
// of a class the object holds counts too, as it may reach the object's own
// node.
bool ChangesOwnedState(const StateRoot& root);

// Whether the function (with body) writes a `mutable` member of the root
// object in a way that none of the const member functions of the member's
// class (defined in the unit) writes it on their own object. A way of writing
// is a built-in assignment or increment, a call of a given non-const member
// function on the member, or passing it to a given function by non-const
// reference or pointer; together with whether the value written depends on
// the writer's parameters (a const function that fills the member from its
// parameters covers every fill of that way). So a cache that const getters
// fill may be filled or reset elsewhere too, while a setter that stores its
// argument in a mutable member changes state.
bool ChangesMutableState(const StateRoot& root);

}  // namespace Qor::FrontEnd
