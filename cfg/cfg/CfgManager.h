#pragma once

#include <cstddef>
#include <string_view>

#include "cfg/cfg/Cfg.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {

class Auxiliary;
class ExpressionManager;
class LocationManager;
class SuppressionManager;
class TypeManager;

// Creates graphs, adds nodes of every kind, clones, compacts and finishes
// them. Each node factory creates the node with its kind's successor slots,
// adds it to the graph and returns it. Internal errors raise RukException.
class CfgManager : public Utility::ReferenceCounted {
public:
    // A new graph (reference count 1, owned by the caller) with Entry, Exit and
    // ExceptionExit at ids 0, 1, 2.
    virtual Cfg* CreateCfg(std::string_view functionName) = 0;
    virtual Cfg* CloneCfg(Cfg* cfg) = 0;
    // Compact, then bind temporaries. Returns the graph.
    virtual Cfg* FinishCfg(Cfg* cfg) = 0;
    virtual CfgNode* AddDeclaration(Cfg* cfg, Symbol* variable) = 0;
    virtual CfgNode* AddStaticDeclarationBegin(Cfg* cfg, Symbol* variable) = 0;
    virtual CfgNode* AddStaticDeclarationEnd(Cfg* cfg) = 0;
    // The Call, CallReturn, CallUnwind triple; returns the Call.
    virtual CfgNode* AddCall(Cfg* cfg, Symbol* function) = 0;
    virtual CfgNode* AddBranch(Cfg* cfg, Expression* condition) = 0;
    virtual CfgNode* AddSwitch(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddExpression(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddReturn(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddThrow(Cfg* cfg, Expression* expression, Type* type) = 0;
    virtual CfgNode* AddCatchBegin(Cfg* cfg, Type* type) = 0;
    virtual CfgNode* AddCatchEnd(Cfg* cfg) = 0;
    virtual CfgNode* AddNop(Cfg* cfg) = 0;
    // Removes unreachable nodes and renumbers the rest; returns the number removed.
    virtual std::size_t Compact(Cfg* cfg) = 0;
    virtual TypeManager* GetTypeManager() = 0;
    virtual ExpressionManager* GetExpressionManager() = 0;
    virtual SuppressionManager* GetSuppressionManager() = 0;
    virtual Auxiliary* GetAuxiliary() = 0;
    virtual LocationManager* GetLocationManager() = 0;
};

// Makes a C_CfgManager (reference count 1, owned by the caller). Null
// collaborators are replaced by new ones.
CfgManager* CreateCfgManager(TypeManager* typeManager = nullptr,
                             ExpressionManager* expressionManager = nullptr,
                             SuppressionManager* suppressionManager = nullptr,
                             Auxiliary* auxiliary = nullptr);

// Builds one synthetic function whose body calls a list of functions in turn.
class CfgSequencer : public Utility::ReferenceCounted {
public:
    // function must be a function symbol ("function && function->IsFunction()").
    virtual void AddFunction(Symbol* function) = 0;
    virtual Cfg* GetCfg() = 0;
};

CfgSequencer* CreateCfgSequencer(CfgManager* manager, std::string_view name);

}  // namespace Qor::IR
