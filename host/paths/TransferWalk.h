#pragma once

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class QorXtension;
}  // namespace Qor::Qorx

namespace Qor::Host {

class ExpressionPaths;
class FunctionPathState;

// Hands the evaluation of one graph node to an extension's path callbacks:
//
// - every expression tree of the node is walked depth first; VisitExpression
//   comes for each expression before anything inside it is evaluated;
// - after its operands, each operator expression gets TransferExpression with
//   the locations of its first two operands (for an assignment: the assigned
//   and the assigned-from object);
// - each expression whose value is loaded from an object gets TransferUse
//   with that object's path (not an assignment's target, an operand of `&`,
//   the object of `.`, an array indexed in place, or a cast, whose operand is
//   the one used);
// - a Call gets, after its callee expression and arguments, TransferCall with
//   one descriptor per argument in argument order: the path the argument hands
//   the callee, or the empty path for a number passed by value (the callee
//   gets a copy; its loads were used already).
//
// Entry, exits, declarations, scopes and catch markers evaluate nothing;
// a Switch evaluates its switched expression (not its case labels). A nopped
// node evaluates nothing.
class TransferWalk {
public:
    TransferWalk(Qorx::QorXtension& extension, FunctionPathState& state, ExpressionPaths& paths)
        : extension_(extension), state_(state), paths_(paths) {}

    // Walks `node`; false as soon as the extension has been told to stop (the
    // rest of the node is not walked).
    bool Walk(IR::CfgNode& node);

private:
    enum class Context { Value, Target, Address, Object };

    bool WalkTree(IR::CfgNode& node, const IR::Expression* root);
    bool WalkCall(IR::CfgNode& node);

    Qorx::QorXtension& extension_;
    FunctionPathState& state_;
    ExpressionPaths& paths_;
};

}  // namespace Qor::Host
