#pragma once

#include <vector>

namespace Qor::IR {
class Expression;
class Symbol;
class Type;
}  // namespace Qor::IR

namespace Qor::Ombrix {

// Whether a value of `type` gives write access to what it designates: a
// pointer or reference whose pointee is not const (or a type not known).
bool GivesWriteAccess(const IR::Type* type);

// The variables whose pointed-to objects a value may give access to, when the
// value is copied somewhere (assigned, returned, bound to a reference, put in
// an aggregate or a closure, passed on).
//
// Followed: casts, `?:`, pointer arithmetic, addresses (`&p->m`, `&p[i]`,
// `&x.m`), references bound to objects (`*p`, `p->m`), and the members of an
// aggregate initialiser whose values give write access. A variable holding a
// pointer counts for what it points to; a variable whose address is taken or
// to which a reference is bound counts for itself. Not followed: the value of
// a pointer read from memory (`p->next`), and the address of a `mutable`
// member, neither of which reaches the object that holds it.
//
// Walks with an explicit stack; null gives nothing.
struct ValueOrigin {
    const IR::Symbol* variable;
    // True: what the variable points to (or refers to) is reached; false: the
    // variable itself.
    bool pointee;
};
std::vector<ValueOrigin> ValueOrigins(const IR::Expression* value);

}  // namespace Qor::Ombrix
