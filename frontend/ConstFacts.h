#pragma once

#include <vector>

namespace clang {
class Expr;
class FunctionDecl;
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
//   such edit can be made; whether it changes state it owns through a pointer
//   or smart-pointer member (ChangesOwnedState);
// - each pointer parameter: whether an overload could take the same calls; the edits that make its pointee const ("const " before the
//   pointee type in each declaration), or that none can be made.
//
// `parameters` holds the symbols of `function`'s declared parameters in order.
// Edits go to the declarations of the template pattern for an instantiation.
// Both members of an explicit-specialisation set (a member function template
// and its explicit specialisations) get "no edit": they could only change
// together.
void RecordConstFacts(LoweringContext& tu, const clang::FunctionDecl* function,
                      IR::Symbol* functionSymbol, const std::vector<IR::Symbol*>& parameters);

// Whether the member function `function` (with body) changes state that the
// object owns through a pointer or smart-pointer member: it calls a non-const
// member function on an object reached through one, writes to such an
// object, or returns a non-const pointer or reference to one.
bool ChangesOwnedState(const clang::FunctionDecl* function);

}  // namespace Qor::FrontEnd
