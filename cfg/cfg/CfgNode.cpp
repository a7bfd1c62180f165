/*
 * Out-of-line CfgNode methods: predecessors are read from the owning graph, a call's target
 * expression is built lazily, the thrown type is resolved, and the details record is created on
 * first edit.
 */
#include "cfg/cfg/CfgNode.h"

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/Symbol.h"

namespace Qor::IR {

CfgNodeList CfgNode::GetPredecessors() const {
    return cfg_->GetPredecessors(id_);
}

Expression* CfgNode::GetFunction() {
    if (kind_ != CfgNodeKind::Call) {
        return nullptr;
    }
    // Only the first request on a direct call builds the Symbol expression; it is cached in the
    // details, so later calls return it without rebuilding.
    if (Details().functionExpression == nullptr) {
        Symbol* target = GetTarget();
        if (target == nullptr) {
            return nullptr;  // indirect call
        }
        CfgNodeDetails& details = EditDetails();
        details.functionExpression = cfg_->GetExpressionManager()->MakeSymbol(target);
        // Whatever expressions_ held is replaced by the target followed by each non-null argument
        // expression; two arguments, one null, give two entries.
        expressions_.clear();
        expressions_.reserve(1 + details.arguments.size());
        expressions_.push_back(details.functionExpression);
        for (const CallArgument& argument : details.arguments) {
            if (argument.expression != nullptr) {
                expressions_.push_back(argument.expression);
            }
        }
    }
    return Details().functionExpression;
}

Type* CfgNode::GetThrownType() const {
    if (!operands_.empty() && operands_[0] != nullptr) {
        return operands_[0]->GetType();
    }
    return Details().thrownType;
}

CfgNodeDetails& CfgNode::EditDetails() {
    if (details_ == nullptr) {
        details_ = std::make_unique<CfgNodeDetails>();
    }
    return *details_;
}

}  // namespace Qor::IR
