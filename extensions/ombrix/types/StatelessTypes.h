#pragma once

namespace Qor::IR {
class Type;
}  // namespace Qor::IR

namespace Qor::Ombrix {

// Whether an object of `type` holds no data at all, so that there is nothing
// to initialise: a class (through const, volatile and aliases) whose body is
// known and whose fields and base classes are all of such types, or an array
// of such a type. Tag types, stateless allocators and empty tuples are; a
// class with a virtual-table pointer, or whose body is unknown, is not.
// Nesting deeper than a few levels, or more than a few hundred types to look
// at, counts as data: the answer stays cheap, and cycles that malformed stored
// types could hold end.
bool IsStateless(const IR::Type* type);

}  // namespace Qor::Ombrix
