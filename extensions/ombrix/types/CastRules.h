#pragma once

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// Whether defects found at `node` may be reported: its compiler-generated flag
// (value 8) is clear and it has a location with a non-empty file name.
bool HasUsableLocation(const IR::CfgNode& node);

// Whether a static_cast or C-style cast may be a downcast. No when the cast,
// its first child or the child has no type, and when neither the target nor
// the source is a pointer or reference (value conversions are not downcasts).
// Yes when exactly one of them is. Between two pointers or references: every
// level is stripped from both; no when the target's class is the source's
// (aliases looked through), the source derives from it, or the two are
// equivalent once modifiers and aliases are ignored; yes otherwise. A source
// typed as an array (a string literal) counts as a pointer to its element.
bool MayBeDowncast(const IR::Expression& cast);

// Whether a const_cast or C-style cast of cast kind Raw or Pointer removes
// const: at the outermost level (unless the source is a pointer, whose own
// const does not survive its read), or else at the first pointee level (an
// array source's element). Deeper levels are not examined; missing children or
// types give no.
bool RemovesConst(const IR::Expression& cast);

// The cast rules for a StaticCast (26491 when it may be a downcast), a
// ReinterpretCast (26490 always), a ConstCast (26492 when it removes const)
// and a TypeCast (26493, once, when it removes const or may be a downcast);
// other expressions report nothing. Reports at `node`; the caller has
// checked that `node` has a usable location.
void CheckCast(Qorx::AnalysisExtension& extension, IR::CfgNode* node, const IR::Expression& cast);

}  // namespace Qor::Ombrix
