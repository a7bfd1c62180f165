#pragma once

namespace Qor::IR {

class Expression;

// The tests of the cast rules, shared by the type checker, which reports
// the casts that pass them, and the host, which finds those casts again to
// place the findings.

// Whether a static_cast or C-style cast may be a downcast. No when the cast,
// its first child or the child has no type, and when neither the target nor
// the source is a pointer or reference (value conversions are not downcasts).
// Yes when exactly one of them is. Between two pointers or references: every
// level is stripped from both; no when the target's class is the source's
// (aliases looked through), the source derives from it, or the two are
// equivalent once modifiers and aliases are ignored; yes otherwise. A source
// typed as an array (a string literal) counts as a pointer to its element.
bool MayBeDowncast(const Expression& cast);

// Whether a const_cast or C-style cast of cast kind Raw or Pointer removes
// const: at the outermost level (unless the source is a pointer, whose own
// const does not survive its read), or else at the first pointee level (an
// array source's element). Deeper levels are not examined; missing children or
// types give no.
bool RemovesConst(const Expression& cast);

}  // namespace Qor::IR
