#pragma once

#include "utility/ReferenceCounted.h"

namespace Qor::IR {
class CfgManager;
class ExpressionManager;
class LocationManager;
class SymbolManager;
class TypeManager;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

// The IR managers of one translation unit: one graph manager and the type,
// expression, symbol and location managers it builds with. Holds a reference
// on each; graphs made through it hold their own references, so they outlive
// this object safely. Not shared between threads.
class IrContext {
public:
    IrContext();
    ~IrContext();
    IrContext(const IrContext&) = delete;
    IrContext& operator=(const IrContext&) = delete;

    IR::CfgManager& Cfgs() const { return *cfgs_; }
    IR::TypeManager& Types() const { return *types_; }
    IR::ExpressionManager& Expressions() const { return *expressions_; }
    IR::LocationManager& Locations() const { return *locations_; }
    // Functions and global variables.
    IR::SymbolManager& GlobalSymbols() const;
    // Parameters, locals, temporaries and return variables.
    IR::SymbolManager& LocalSymbols() const;
    // Type names and fields.
    IR::SymbolManager& TypeSymbols() const;

private:
    Utility::RefPtr<IR::CfgManager> cfgs_;
    Utility::RefPtr<IR::TypeManager> types_;
    Utility::RefPtr<IR::ExpressionManager> expressions_;
    Utility::RefPtr<IR::LocationManager> locations_;
};

}  // namespace Qor::FrontEnd
