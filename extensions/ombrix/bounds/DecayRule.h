#pragma once

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The decay rule for an Address expression: when its operand is typed as an
// array (through modifiers and aliases), reports 26485 "Expression 'operand':
// No array to pointer decay. (bounds.3: <help address>)" with the operand as
// the expression printer prints it. The address of a whole array, typed as a
// pointer to the operand's own array type, is no decay. Returns the operand for the walk to go on
// with (null when the Address has none: nothing below it is walked).
//
// An Address that is the base of an Index never comes here: the indexing
// rules look through it.
IR::Expression* CheckDecay(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                           const IR::Expression& address);

}  // namespace Qor::Ombrix
