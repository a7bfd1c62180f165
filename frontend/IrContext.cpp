/*
 * Creates one graph manager and takes references to the type, expression and location managers it
 * hands out, requiring each one to exist. The three symbol managers are not stored; each accessor
 * fetches one from the expression or type manager when called.
 */
#include "frontend/IrContext.h"

#include "cfg/cfg/CfgManager.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/FailFast.h"

namespace Qor::FrontEnd {

IrContext::IrContext() : cfgs_(Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager())) {
    types_ = Utility::RefPtr<IR::TypeManager>::Share(cfgs_->GetTypeManager());
    expressions_ = Utility::RefPtr<IR::ExpressionManager>::Share(cfgs_->GetExpressionManager());
    locations_ = Utility::RefPtr<IR::LocationManager>::Share(cfgs_->GetLocationManager());
    QOR_REQUIRE(types_.get());
    QOR_REQUIRE(expressions_.get());
    QOR_REQUIRE(locations_.get());
}

IrContext::~IrContext() = default;

IR::SymbolManager& IrContext::GlobalSymbols() const {
    return *expressions_->GetGlobalSymbolManager();
}

IR::SymbolManager& IrContext::LocalSymbols() const {
    return *expressions_->GetLocalSymbolManager();
}

IR::SymbolManager& IrContext::TypeSymbols() const {
    return *types_->GetSymbolManager();
}

}  // namespace Qor::FrontEnd
