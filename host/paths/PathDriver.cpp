#include "host/paths/PathDriver.h"

#include <algorithm>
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

// The nodes the entry reaches, in topoId order (ties by id).
std::vector<IR::CfgNode*> ReachableNodes(const IR::Cfg& cfg) {
    std::vector<IR::CfgNode*> reached;
    IR::CfgNode* entry = cfg.GetEntry();
    if (entry == nullptr) {
        return reached;
    }
    std::vector<bool> seen(cfg.GetNodeCount(), false);
    std::vector<IR::CfgNode*> stack{entry};
    auto mark = [&](IR::CfgNode* node) {
        if (node == nullptr || node->GetId() >= seen.size() || seen[node->GetId()]) {
            return false;
        }
        seen[node->GetId()] = true;
        return true;
    };
    mark(entry);
    while (!stack.empty()) {
        IR::CfgNode* node = stack.back();
        stack.pop_back();
        reached.push_back(node);
        for (std::size_t slot = 0; slot < node->GetSuccessorCount(); ++slot) {
            if (IR::CfgNode* next = node->GetSuccessor(slot); mark(next)) {
                stack.push_back(next);
            }
        }
    }
    std::sort(reached.begin(), reached.end(), [](const IR::CfgNode* a, const IR::CfgNode* b) {
        return a->GetTopoId() != b->GetTopoId() ? a->GetTopoId() < b->GetTopoId()
                                                : a->GetId() < b->GetId();
    });
    return reached;
}

// Every expression tree a node evaluates.
template <typename Visit>
void ForEachTree(IR::CfgNode& node, Visit visit) {
    if (node.IsNopped()) {
        return;
    }
    if (node.GetKind() == IR::CfgNodeKind::Call) {
        visit(node.functionExpression_);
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
    extension.SetSite(&site);
    PathTable table;
    PathTableScope scope(table);
    FormalAnnotationSource formalAnnotations(cfg);
    if (annotations == nullptr) {
        annotations = &formalAnnotations;
    }
    if (!extension.AnalyzeFunction(annotations, &cfg)) {
        return PathRunResult::Declined;
    }

    cfg.EnsureTopoIds();
    const std::vector<IR::CfgNode*> nodes = ReachableNodes(cfg);
    const bool exitReached = std::find(nodes.begin(), nodes.end(), cfg.GetExit()) != nodes.end();

    ExpressionPaths paths(table);
    AliasAnalysis aliases(paths, cfg);
    for (IR::CfgNode* node : nodes) {
        ForEachTree(*node, [&](const IR::Expression* root) { aliases.AddExpression(root); });
        paths.Forget();
    }
    FunctionPathState state(&aliases);
    if (!aliases.Solve(budget.maxAliasWork)) {
        state.Stop();
    }

    extension.BeginPaths(nullptr, &state);
    extension.BeginPath(nullptr, &state);
    TransferWalk walk(extension, state, paths);
    std::size_t visited = 0;
    for (IR::CfgNode* node : nodes) {
        if (++visited > budget.maxNodes) {
            state.Stop();
        }
        extension.VisitNode(node, nullptr, &state);
        const bool goOn = walk.Walk(*node) && !state.WasToldToStop();
        paths.Forget();
        if (!goOn) {
            break;
        }
    }
    if (state.IsStopped()) {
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
