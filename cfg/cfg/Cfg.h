#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {

class Auxiliary;
class ExpressionManager;
class LocationManager;
class SuppressionManager;
class TypeManager;

// The answer of the loop analysis for one node.
struct LoopInfo {
    std::uint16_t level = 0;
    bool isLoopHead = false;
    CfgNode* loopParent = nullptr;
};

// The control-flow graph of one function. Created and filled through a
// CfgManager; owns its nodes. Reference counted; holds references on the
// managers it was built with. Every consistency violation raises
// Utility::RukException with the condition's text.
class Cfg : public Utility::C_ReferenceCounted<Utility::ReferenceCounted> {
public:
    // Use CfgManager::CreateCfg. Takes references on the managers.
    Cfg(ExpressionManager* expressionManager, TypeManager* typeManager,
        SuppressionManager* suppressionManager, LocationManager* locationManager,
        std::string_view functionName);
    Cfg(const Cfg&) = delete;
    Cfg& operator=(const Cfg&) = delete;

    CfgNode* GetEntry() const { return entry_; }
    CfgNode* GetExit() const { return exit_; }
    CfgNode* GetExceptionExit() const { return exceptionExit_; }
    Symbol* GetSymbol() const { return symbol_; }
    const std::vector<Expression*>& GetFormals() const { return formals_; }
    Expression* GetReturnVariable() const { return returnVariable_; }
    // The va_list variable: the formal before a last formal whose name contains "...".
    Expression* GetVaList() const;
    const std::vector<CfgNode*>& GetNodes() const { return nodes_; }
    std::size_t GetNodeCount() const { return nodes_.size(); }
    CfgNode* GetNode(std::size_t id) const { return Utility::CheckedAt(nodes_, id); }
    const std::string& GetText() const { return text_; }
    // The function's name (the symbol's name).
    std::string_view GetFunctionName() const;

    ExpressionManager* GetExpressionManager() const { return expressionManager_; }
    TypeManager* GetTypeManager() const { return typeManager_; }
    SuppressionManager* GetSuppressionManager() const { return suppressionManager_; }
    LocationManager* GetLocationManager() const { return locationManager_; }

    // Predecessors of node `id` (built on first use, then kept in step).
    const std::vector<CfgNode*>& GetPredecessors(std::uint64_t id);

    // Gives the function its type, once: replaces the symbol with the symbol of the
    // same name carrying `functionType` ("Cfg::SetType must be called exactly once").
    void SetType(Type* functionType);
    void AddFormal(Expression* formal) { formals_.push_back(formal); }
    void SetReturnVariable(Expression* variable) { returnVariable_ = variable; }
    void SetText(std::string text) { text_ = std::move(text); }

    // State stamped on each node when it is created.
    void SetCurrentLocation(const Location* location) { currentLocation_ = location; }
    const Location* GetCurrentLocation() const { return currentLocation_; }
    void SetCurrentSuppression(const Suppression* s) { currentSuppression_ = s; }
    const Suppression* GetCurrentSuppression() const { return currentSuppression_; }
    void SetInTry(bool inTry) { inTry_ = inTry; }
    bool IsInTry() const { return inTry_; }

    // Edge editing; all keep predecessor lists in step.
    void SetSuccessor(CfgNode* from, std::size_t index, CfgNode* to);
    void InsertOnEdge(CfgNode* from, std::size_t index, CfgNode* onEdge);
    void Bypass(CfgNode* from, std::size_t index, CfgNode* to, CfgNode* mid);
    void RemoveNode(CfgNode* base);
    void ReplaceNode(CfgNode* originalNode, CfgNode* newNode);
    // Switch building: appends one successor slot and its case label.
    void AddSwitchCase(CfgNode* switchNode, CfgNode* target, Expression* caseLabel);

    // Adds a node made by a factory: id = current size, in-try flag, location and
    // suppression stamped; caches dropped. Takes ownership.
    CfgNode* AddNode(std::unique_ptr<CfgNode> node);

    // Checks every invariant (ids, single entry/exits, call triples, declarations,
    // predecessor lists); raises RukException on the first violation.
    void Validate();

    // Ordering, loops and dumps.
    bool ComputeLoops(bool withLoopSuccessors);
    LoopInfo GetLoopInfo(std::uint64_t id);
    const std::vector<CfgNode*>& GetLoopSuccessors(CfgNode* head);
    const std::set<CfgNode*>& GetLoopBody(std::uint64_t id);
    bool IsIrreducible();
    void EnsureTopoIds();
    void ComputeTopoIds();
    void RecomputeTopoIds();
    void WriteDot(std::ostream& out, bool dotMode);
    void WriteText(std::ostream& out);
    std::string DescribeNode(const CfgNode* node) const;

    // Drops the ordering and loop caches (done whenever a node is added).
    void InvalidateAnalyses();
    // Drops the predecessor lists (rebuilt on demand).
    void InvalidatePredecessors();

    // Graph fields, public for the manager, builders and stored-graph readers.
    Symbol* symbol_ = nullptr;
    std::vector<Expression*> formals_;
    Expression* returnVariable_ = nullptr;
    std::vector<CfgNode*> nodes_;  // owned
    CfgNode* entry_ = nullptr;
    CfgNode* exit_ = nullptr;
    CfgNode* exceptionExit_ = nullptr;
    std::string text_;
    std::uint64_t callCounter_ = 0;
    bool typeSet_ = false;

protected:
    ~Cfg() override;

private:
    struct LoopAnalysis;

    ExpressionManager* expressionManager_ = nullptr;
    TypeManager* typeManager_ = nullptr;
    SuppressionManager* suppressionManager_ = nullptr;
    LocationManager* locationManager_ = nullptr;

    std::vector<std::vector<CfgNode*>> nodePredecessors_;
    bool predecessorsValid_ = false;

    const Location* currentLocation_ = nullptr;
    const Suppression* currentSuppression_ = nullptr;
    bool inTry_ = false;

    std::unique_ptr<LoopAnalysis> loops_;
};

}  // namespace Qor::IR
