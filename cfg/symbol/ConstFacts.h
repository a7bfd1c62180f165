#pragma once

#include <string_view>

#include "cfg/symbol/Symbol.h"

namespace Qor::IR {

// Facts about declarations that the const and annotation checker needs and
// that only the source can tell, carried as annotations on symbols (so they
// are stored with the IR). The front end writes them; the checker reads them.
// Hand-built IR without them behaves as if none held.
namespace ConstFacts {

// On a function: a const-qualified overload with the same parameters exists,
// or an overload that is not const could take the same calls, so the function
// cannot become const (a redeclaration, or ambiguous calls). On a parameter:
// an overload could take the same calls, so its constness cannot change.
inline constexpr std::string_view kConstOverload = "sentrel.const-overload";
// On a function or a parameter: `const` cannot be inserted in every
// declaration (spelled in a macro, through a type alias, or one declaration
// of a set that must change together), or code of the body under a
// preprocessor conditional names it (another configuration may need it
// non-const), so it is not suggested.
inline constexpr std::string_view kNoConstEdit = "sentrel.no-const-edit";
// On a member function (for `*this`) or a pointer parameter (for what it
// points to): the function changes state the object owns through a pointer or
// smart-pointer member (calls a non-const member function through one, writes
// through one, or returns a non-const pointer or reference into it), or
// writes a `mutable` member other than as the class's const member functions
// fill it.
inline constexpr std::string_view kChangesOwnedState = "sentrel.changes-owned-state";
// On a field: declared `mutable`.
inline constexpr std::string_view kMutable = "sentrel.mutable";
// On a function or a parameter: one edit that makes it const, as
// "sentrel.const-edit\tPATH\tLINE\tCOLUMN\tTEXT" (TEXT inserted before the
// 1-based byte column). One annotation per declaration.
inline constexpr std::string_view kConstEditPrefix = "sentrel.const-edit\t";

// Whether an annotation is one of these facts (not one written in the source).
inline bool IsFact(std::string_view annotation) {
    return annotation.starts_with("sentrel.");
}

inline bool Has(const Symbol* symbol, std::string_view fact) {
    if (symbol == nullptr) {
        return false;
    }
    for (const Annotation& annotation : symbol->GetAnnotations()) {
        if (annotation.name == fact) {
            return true;
        }
    }
    return false;
}

}  // namespace ConstFacts
}  // namespace Qor::IR
