#pragma once

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The operands the indexing rules look at. `base` is child 0 of the Index, or,
// when that is an Address, the Address's operand (one layer only; casts are
// not looked through). Both null when either operand is missing: then nothing
// below the Index is walked or reported.
struct IndexOperands {
    IR::Expression* base = nullptr;
    IR::Expression* index = nullptr;
};
IndexOperands GetIndexOperands(const IR::Expression& indexExpression);

// The Index's own findings, made after its base and index were walked. By the
// base's type with modifiers and then aliases stripped:
// - a pointer: 26481 (pointer arithmetic);
// - an array of n elements indexed by a Constant v outside 0 <= v < n: 26483,
//   "Value v is outside the bounds (0, n - 1) of variable 'base'. ..." with the
//   base as the expression printer prints it (upper bound 0 when n is 0);
// - an array indexed by anything but a Constant: 26482;
// - anything else, or no type: nothing.
void CheckIndexedAccess(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                        const IR::Expression& base, const IR::Expression& index);

}  // namespace Qor::Ombrix
