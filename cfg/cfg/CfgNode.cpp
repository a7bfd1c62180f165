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
    if (functionExpression_ == nullptr) {
        Symbol* target = GetTarget();
        if (target == nullptr) {
            return nullptr;  // indirect call
        }
        functionExpression_ = cfg_->GetExpressionManager()->MakeSymbol(target);
        expressions_.clear();
        expressions_.reserve(1 + arguments_.size());
        expressions_.push_back(functionExpression_);
        for (const CallArgument& argument : arguments_) {
            if (argument.expression != nullptr) {
                expressions_.push_back(argument.expression);
            }
        }
    }
    return functionExpression_;
}

Type* CfgNode::GetThrownType() const {
    if (!operands_.empty() && operands_[0] != nullptr) {
        return operands_[0]->GetType();
    }
    return thrownType_;
}

}  // namespace Qor::IR
