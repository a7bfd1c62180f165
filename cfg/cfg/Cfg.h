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
#include "cfg/cfg/CfgNodeArena.h"
#include "cfg/cfg/CfgPredecessorLists.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {

class Auxiliary;
class ExpressionManager;
class LocationManager;
class SuppressionManager;
class TypeManager;

class Cfg;
struct SuccessorLists;

// Gives a node that was made for a graph but never added back to that graph's
// node storage.
struct CfgNodeGiveBack {
    Cfg* cfg = nullptr;
    void operator()(CfgNode* node) const noexcept;
};
// A node made by Cfg::MakeNode, not yet added to its graph.
using CfgNodeHandle = std::unique_ptr<CfgNode, CfgNodeGiveBack>;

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
    // An empty graph (no nodes) for the function of that name, whose symbol is
    // found or made through the type manager's symbol manager. Null managers are
    // replaced by new ones. Takes references on the managers. Builders use
    // CfgManager::CreateCfg, which also adds the entry and exits.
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

    // Predecessors of node `id` (built on first use, then kept in step): one
    // entry per edge from a node of this graph. The view stays valid until the
    // next node is added or edge changed. An id beyond the nodes: "id < nodes.size()".
    CfgNodeList GetPredecessors(std::uint64_t id);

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

    // Edge editing; all keep predecessor lists in step and drop the analysis
    // caches. `from` must belong to this graph.
    void SetSuccessor(CfgNode* from, std::size_t index, CfgNode* to);
    void InsertOnEdge(CfgNode* from, std::size_t index, CfgNode* onEdge);
    void Bypass(CfgNode* from, std::size_t index, CfgNode* to, CfgNode* mid);
    void RemoveNode(CfgNode* base);
    void ReplaceNode(CfgNode* originalNode, CfgNode* newNode);
    // Switch building: appends one successor slot and its case label. The first
    // slot added is the default and takes no label (caseLabel null).
    void AddSwitchCase(CfgNode* switchNode, CfgNode* target, Expression* caseLabel);

    // A blank node of `kind` (no successor slots) from this graph's node
    // storage, where nodes sit in creation order; not part of the graph until
    // added. Dropping the handle gives the storage back for reuse.
    CfgNodeHandle MakeNode(CfgNodeKind kind);
    // Adds a node made by MakeNode of this graph: id = current size, in-try
    // flag, location and suppression stamped; caches dropped. A second Entry,
    // Exit or ExceptionExit, or a node made for another graph, is an internal
    // error.
    CfgNode* AddNode(CfgNodeHandle node);
    // Takes back the storage of a node that is no longer among the nodes and
    // that nothing refers to; the next node made reuses it.
    void GiveBackNode(CfgNode* node) noexcept { nodeArena_.GiveBack(node); }
    // Makes room for `count` more nodes, so that as many AddNode calls cannot
    // fail for lack of memory.
    void ReserveNodes(std::size_t count);
    // Says that `count` more nodes are about to be made (a stored graph being
    // read), so their storage is had at once and no larger than needed.
    void ExpectNodes(std::size_t count) { nodeArena_.Expect(count); }
    // Destroys the last `count` nodes, which nothing outside them may point at
    // (undoes a partly made call triple).
    void DiscardLastNodes(std::size_t count);

    // Checks every invariant (ids, single entry/exits, call triples, declarations,
    // predecessor lists); raises RukException on the first violation.
    void Validate();

    // Loop nesting (cached until the graph changes). ComputeLoops always runs
    // the analysis and returns whether any loop head exists; with
    // `withLoopSuccessors` it also records what GetLoopBody and
    // GetLoopSuccessors answer from. The other queries run it when nothing is
    // cached. Returned references stay valid until the graph changes.
    bool ComputeLoops(bool withLoopSuccessors);
    // An id beyond the nodes raises std::out_of_range.
    LoopInfo GetLoopInfo(std::uint64_t id);
    // The nodes outside the loop of `head` that its body leads to, in depth-first
    // order; empty for a node that heads no loop. After an analysis without loop
    // successors: internal error "loopSuccs != NULL".
    const std::vector<CfgNode*>& GetLoopSuccessors(CfgNode* head);
    // Every node of the loop headed by `id`, the head and inner loops included.
    // `id` must head a loop ("(*isLoopHead)[id]").
    const std::set<CfgNode*>& GetLoopBody(std::uint64_t id);
    // Whether a loop is entered other than through its head.
    bool IsIrreducible();
    // Topological numbers: 1-based reverse postorder of an iterative
    // depth-first walk from the entry; unreached nodes keep their number.
    void EnsureTopoIds();     // numbers only when the entry's number is 0
    void ComputeTopoIds();    // last slot walked first; entry must be unnumbered
    void RecomputeTopoIds();  // slot 0 walked first; renumbers
    // Dot language (dotMode) or a labelled listing; the text dump; a one-line
    // description. Expressions are written with the debug printer.
    void WriteDot(std::ostream& out, bool dotMode);
    void WriteText(std::ostream& out);
    std::string DescribeNode(const CfgNode* node) const;

    // Drops the ordering and loop caches and the successor arrays (done
    // whenever a node is added or an edge changes).
    void InvalidateAnalyses();
    // The edges as successor id arrays (cfg/cfg/CfgSuccessorLists.h), collected
    // on first use and shared by the analyses until the graph changes through
    // its editing functions (or InvalidateAnalyses).
    std::shared_ptr<const SuccessorLists> GetSuccessorLists();
    // Makes `lists`, which must describe the current edges, the shared arrays
    // (compaction hands over the renumbered ones).
    void SetSuccessorLists(std::shared_ptr<const SuccessorLists> lists) {
        successorLists_ = std::move(lists);
    }
    // Drops the predecessor lists (rebuilt on demand).
    void InvalidatePredecessors();

    // Graph fields, public for the manager, builders and stored-graph readers.
    Symbol* symbol_ = nullptr;
    std::vector<Expression*> formals_;
    Expression* returnVariable_ = nullptr;
    std::vector<CfgNode*> nodes_;  // by id; storage in nodeArena_
    CfgNode* entry_ = nullptr;
    CfgNode* exit_ = nullptr;
    CfgNode* exceptionExit_ = nullptr;
    std::string text_;
    std::uint64_t callCounter_ = 0;
    bool typeSet_ = false;

    // The analysis caches; defined inside the graph component.
    struct LoopAnalysis;

protected:
    ~Cfg() override;

private:
    void BuildPredecessors();

    CfgNodeArena nodeArena_;
    ExpressionManager* expressionManager_ = nullptr;
    TypeManager* typeManager_ = nullptr;
    SuppressionManager* suppressionManager_ = nullptr;
    LocationManager* locationManager_ = nullptr;

    PredecessorLists nodePredecessors_;
    bool predecessorsValid_ = false;

    const Location* currentLocation_ = nullptr;
    const Suppression* currentSuppression_ = nullptr;
    bool inTry_ = false;

    std::unique_ptr<LoopAnalysis> loops_;
    std::shared_ptr<const SuccessorLists> successorLists_;
};

}  // namespace Qor::IR
