#pragma once

#include <string>

namespace Qor::IR {
class Symbol;
}  // namespace Qor::IR

namespace Qor::Ombrix {

// Whether a const suggestion (26400 to 26404) would compile and keep its
// meaning, from the facts the front end wrote on the symbols (IR::ConstFacts)
// and the function's virtual kind.
//
// The member function `function` (26404) may be suggested const unless it is
// virtual or an override (const would break the overriding), has a const
// overload with the same parameters, cannot be edited in every declaration,
// or, while logical constness applies, changes state it owns through a
// pointer or smart-pointer member or a `mutable` member.
bool MayBecomeConst(const IR::Symbol& function, bool logicalConstness);
// The pointer parameter `parameter` of `function` (26400 to 26403) may be
// suggested pointer to const unless the function is virtual or an override,
// an overload could take the same calls, it cannot be edited in every
// declaration, or, while logical constness applies, the function changes
// state the pointee owns through a pointer or smart-pointer member.
bool ParameterMayBecomeConst(const IR::Symbol* function, const IR::Symbol& parameter,
                             bool logicalConstness);

// The code edits of a suggestion: the symbol's const edits, one per line, as
// "PATH\tLINE\tCOLUMN\tTEXT" (TEXT inserted before the 1-based byte column).
// Empty when the symbol carries none.
std::string ConstEdits(const IR::Symbol& symbol);

// The "ConstLogical" setting: on unless set to false. Read once per call.
bool LogicalConstness();

}  // namespace Qor::Ombrix
