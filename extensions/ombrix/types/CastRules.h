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

// The cast rules for a StaticCast (26491 when it may be a downcast), a
// ReinterpretCast (26490 always), a ConstCast (26492 when it removes const)
// and a TypeCast (26493, once, when it removes const or may be a downcast);
// other expressions report nothing. Reports at `node`; the caller has
// checked that `node` has a usable location.
void CheckCast(Qorx::AnalysisExtension& extension, IR::CfgNode* node, const IR::Expression& cast);

}  // namespace Qor::Ombrix
