/*
 * Drives one path-analysis run over a function in two passes over the same node list, which holds
 * the nodes reachable from the entry in topoId order. The first pass hands every expression tree
 * of those nodes to the alias analysis. The second pass walks the nodes through TransferWalk,
 * which calls the extension's path callbacks. `paths.Forget()` is called after every node in both
 * passes. A failed alias solve or an exhausted node budget marks the shared FunctionPathState as
 * stopped, and the run then closes the function on the site instead of sending EndPath.
 */
#include "host/paths/PathDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "host/FormalAnnotationSource.h"
#include "host/paths/AliasAnalysis.h"
#include "host/paths/ExpressionPaths.h"
#include "host/paths/FunctionPathState.h"
#include "host/paths/PathObjects.h"
#include "host/paths/PathTable.h"
#include "host/paths/PathTableScope.h"
#include "host/paths/TransferWalk.h"
#include "qorx/ExtensionSite.h"
#include "qorx/QorXtension.h"

namespace Qor::Host {
namespace {

// Orders `reached` by topoId, ties by id. The keys are read once per node
// (the sort then works on them, not on the scattered nodes); topoIds not far
// above the node count, as numbering gives, are placed by counting.
void SortByTopoId(std::vector<IR::CfgNode*>& reached) {
    struct Key {
        std::uint64_t topoId;
        std::uint64_t id;
        IR::CfgNode* node;
    };
    std::vector<Key> keys;
    keys.reserve(reached.size());
    std::uint64_t maxTopoId = 0;
    for (IR::CfgNode* node : reached) {
        keys.push_back(Key{node->GetTopoId(), node->GetId(), node});
        maxTopoId = std::max(maxTopoId, node->GetTopoId());
    }
    auto before = [](const Key& a, const Key& b) {
        return a.topoId != b.topoId ? a.topoId < b.topoId : a.id < b.id;
    };
    // Counting is used while maxTopoId stays below 4n+64: with 10 nodes, a max topoId of 103 is
    // counted and 104 goes to std::sort.
    if (maxTopoId >= 4 * static_cast<std::uint64_t>(keys.size()) + 64) {
        std::sort(keys.begin(), keys.end(), before);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            reached[i] = keys[i].node;
        }
        return;
    }
    // starts[t]: where the nodes of topoId t begin.
    std::vector<std::size_t> starts(static_cast<std::size_t>(maxTopoId) + 2, 0);
    for (const Key& key : keys) {
        ++starts[key.topoId + 1];
    }
    for (std::size_t t = 1; t < starts.size(); ++t) {
        starts[t] += starts[t - 1];
    }
    std::vector<Key> placed(keys.size());
    // One cursor per topoId (the last slot of starts is only the total); placement keeps discovery
    // order until the tie sort below.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const Key& key : keys) {
        placed[next[key.topoId]++] = key;
    }
    for (std::size_t t = 0; t + 1 < starts.size(); ++t) {
        if (starts[t + 1] - starts[t] > 1) {  // ties: by id
            std::sort(placed.begin() + static_cast<std::ptrdiff_t>(starts[t]),
                      placed.begin() + static_cast<std::ptrdiff_t>(starts[t + 1]), before);
        }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        reached[i] = placed[i].node;
    }
}

// The nodes the entry reaches, in topoId order (ties by id).
std::vector<IR::CfgNode*> ReachableNodes(const IR::Cfg& cfg) {
    std::vector<IR::CfgNode*> reached;
    IR::CfgNode* entry = cfg.GetEntry();
    if (entry == nullptr) {
        return reached;
    }
    // `mark` rejects null successors and ids at or past the node count, so such nodes are never
    // visited.
    std::vector<bool> seen(cfg.GetNodeCount(), false);
    std::vector<IR::CfgNode*> stack{entry};
    auto mark = [&](IR::CfgNode* node) {
        if (node == nullptr || node->GetId() >= seen.size() || seen[node->GetId()]) {
            return false;
        }
        seen[node->GetId()] = true;
        return true;
    };
    // The entry is marked before the loop so that an edge back to it does not push it again.
    mark(entry);
    while (!stack.empty()) {
        IR::CfgNode* node = stack.back();
        stack.pop_back();
        // Discovery order does not matter; the sort below fixes the order.
        reached.push_back(node);
        for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
            if (IR::CfgNode* next = node->GetSuccessor(slot); mark(next)) {
                stack.push_back(next);
            }
        }
    }
    SortByTopoId(reached);
    return reached;
}

// Every expression tree a node evaluates.
template <typename Visit>
void ForEachTree(IR::CfgNode& node, Visit visit) {
    // Nopped nodes give no trees, as in TransferWalk::Walk.
    if (node.IsNopped()) {
        return;
    }
    // A call gives its callee expression, even a plain function name, and then each argument; any
    // other node gives at most its one expression.
    if (node.GetKind() == IR::CfgNodeKind::Call) {
        visit(node.Details().functionExpression);
        for (const IR::CallArgument& argument : node.GetArguments()) {
            visit(argument.expression);
        }
    } else if (node.GetExpressionCount() > 0) {
        visit(node.GetExpression());
    }
}

}  // namespace

PathRunResult RunPathAnalysis(Qorx::QorXtension& extension, IR::Cfg& cfg, Qorx::ExtensionSite& site,
                              Qorx::AnnotationSource* annotations, const PathBudget& budget) {
    // The site is set before AnalyzeFunction, so every callback below can use it.
    extension.SetSite(&site);
    PathTable table;
    // `table` is declared first, so the scope is destroyed first and restores the thread's
    // previous table while `table` still lives.
    PathTableScope scope(table);
    // Built even when `annotations` is given, so the fallback pointer stays valid for the
    // CompleteFunction calls at the end.
    FormalAnnotationSource formalAnnotations(cfg);
    if (annotations == nullptr) {
        annotations = &formalAnnotations;
    }
    if (!extension.AnalyzeFunction(annotations, &cfg)) {
        return PathRunResult::Declined;
    }

    // ReachableNodes sorts by topoId, so the ids must exist first.
    cfg.EnsureTopoIds();
    const std::vector<IR::CfgNode*> nodes = ReachableNodes(cfg);
    // Reaching the exit decides the final status: kPathReachedExit, otherwise kPathMissedExit.
    const bool exitReached = std::find(nodes.begin(), nodes.end(), cfg.GetExit()) != nodes.end();

    ExpressionPaths paths(table);
    AliasAnalysis aliases(paths, cfg);
    for (IR::CfgNode* node : nodes) {
        ForEachTree(*node, [&](const IR::Expression* root) { aliases.AddExpression(root); });
        paths.Forget();
    }
    FunctionPathState state(&aliases);
    // A failed solve marks the state as stopped before BeginPaths; the walk below still runs until
    // the extension has asked.
    if (!aliases.Solve(budget.maxAliasWork)) {
        state.Stop();
    }

    // One path covers the whole function, so both calls take a null path.
    extension.BeginPaths(nullptr, &state);
    extension.BeginPath(nullptr, &state);
    TransferWalk walk(extension, state, paths);
    std::size_t visited = 0;
    for (IR::CfgNode* node : nodes) {
        // The check comes before VisitNode: with maxNodes 2, the third node marks the state as
        // stopped but is still visited and walked; the loop leaves only once the extension has
        // been told.
        if (++visited > budget.maxNodes) {
            state.Stop();
        }
        extension.VisitNode(node, nullptr, &state);
        // Walk always runs first; the stop check follows it.
        const bool goOn = walk.Walk(*node) && !state.WasToldToStop();
        paths.Forget();
        if (!goOn) {
            break;
        }
    }
    if (state.IsStopped()) {
        // An extension that was told has already ended its function, so the host ends it only when
        // no callback asked.
        if (!state.WasToldToStop()) {
            site.EndFunction(&extension);
        }
        // The verdicts that need no completed path (misleading input
        // annotations) still hold: the function is reopened for them.
        site.BeginFunction(&extension, &cfg);
        extension.CompleteFunction(annotations, &cfg);
        site.EndFunction(&extension);
        return PathRunResult::Stopped;
    }
    FixedPathOutcome outcome(exitReached ? kPathReachedExit : kPathMissedExit);
    extension.EndPath(nullptr, &outcome);
    extension.EndPaths(nullptr, &state);
    extension.CompleteFunction(annotations, &cfg);
    return PathRunResult::Completed;
}

}  // namespace Qor::Host
