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
    // A copy made through this manager (reference count 1, owned by the caller):
    // same function, formals, return variable, text; every node with its kind,
    // flags, number, expressions, operands, conditions and edges, at the same id
    // when the source has its entry and exits at 0, 1, 2. Expressions, symbols
    // and types are shared with the source, so their managers must outlive the
    // copy. A node kind without a factory: "Cannot clone unknown cfgnode kind".
    virtual Cfg* CloneCfg(Cfg* cfg) = 0;
    // Compact, then bind the temporaries over every expression tree of the
    // remaining nodes (a call's trees are its arguments). Returns the graph.
    virtual Cfg* FinishCfg(Cfg* cfg) = 0;
    virtual CfgNode* AddDeclaration(Cfg* cfg, Symbol* variable) = 0;
    virtual CfgNode* AddStaticDeclarationBegin(Cfg* cfg, Symbol* variable) = 0;
    virtual CfgNode* AddStaticDeclarationEnd(Cfg* cfg) = 0;
    // The Call, CallReturn, CallUnwind triple at three consecutive ids, the call's
    // slots pointing at the other two; numbers the call. Made whole or not at all:
    // on failure the graph is left as it was and the failure passed on.
    virtual CfgNode* AddCall(Cfg* cfg, Symbol* function) = 0;
    virtual CfgNode* AddBranch(Cfg* cfg, Expression* condition) = 0;
    virtual CfgNode* AddSwitch(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddExpression(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddReturn(Cfg* cfg, Expression* expression) = 0;
    virtual CfgNode* AddThrow(Cfg* cfg, Expression* expression, Type* type) = 0;
    virtual CfgNode* AddCatchBegin(Cfg* cfg, Type* type) = 0;
    virtual CfgNode* AddCatchEnd(Cfg* cfg) = 0;
    virtual CfgNode* AddNop(Cfg* cfg) = 0;
    // Removes the nodes the entry cannot reach and renumbers the rest in walk
    // order (entry, exit, exception exit at 0, 1, 2; a call triple stays together);
    // returns the number removed. Drops the predecessor lists and caches.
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
    // The graph being built; the sequencer keeps its reference (AddRef to keep
    // the graph longer).
    virtual Cfg* GetCfg() = 0;
};

// A sequencer over a new graph `name` of type void() whose entry leads to its
// exit (reference count 1, owned by the caller). Keeps a reference on `manager`.
CfgSequencer* CreateCfgSequencer(CfgManager* manager, std::string_view name);

}  // namespace Qor::IR
