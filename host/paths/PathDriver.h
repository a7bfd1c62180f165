#pragma once

#include <cstddef>

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnnotationSource;
class ExtensionSite;
class QorXtension;
}  // namespace Qor::Qorx

namespace Qor::Host {

// Limits of the path analysis of one function.
struct PathBudget {
    // Nodes the walk may visit; the analysis stops at the next one.
    std::size_t maxNodes = 2'000'000;
    // Steps the alias analysis may take (ids merged or looked at); when it
    // needs more, the analysis stops before the first transfer.
    std::size_t maxAliasWork = 50'000'000;
};

enum class PathRunResult {
    // AnalyzeFunction answered false: the extension did not take the function.
    Declined,
    // The walk ran to its end; CompleteFunction was called.
    Completed,
    // The budget ran out: the extension was told to stop (ShouldStop) and
    // ended its work on the function; no EndPath came, so no path completed,
    // and CompleteFunction was called with the function reopened on the site.
    Stopped,
};

// Runs one path-analysis extension over one function:
//
//  1. sets `site` on the extension and makes a path table current for the
//     calling thread (PathTableScope) for the whole run;
//  2. AnalyzeFunction (annotations, cfg); false ends the run (Declined);
//  3. an alias analysis of the function (AliasAnalysis) answers the state's
//     GetAliases;
//  4. BeginPaths, BeginPath, then one walk over the nodes that the entry
//     reaches, in topoId order (ties by id): VisitNode and the node's
//     evaluation (TransferWalk);
//  5. EndPath with status 0 when the exit can be reached from the entry, else
//     3; EndPaths; CompleteFunction (annotations, cfg).
//
// When a budget runs out the state answers ShouldStop with true from then on;
// the walk goes on until the extension has been told (it then calls
// EndFunction itself) and the walk ends there without EndPath. If no callback
// asked by the end of the walk, the host ends the extension's function on the
// site. The host then reopens the function on the site (BeginFunction), calls
// CompleteFunction, whose verdicts that need a completed path do not hold,
// and ends it again.
//
// `annotations` null: the annotations recorded on the formals' symbols
// (FormalAnnotationSource). `cfg` must be finished (FinishCfg); its topoIds
// are made if missing. The graph, its managers and `site` must outlive the
// call. Exceptions of the extension pass through. One thread at a time per
// extension; runs on several threads need an extension each.
PathRunResult RunPathAnalysis(Qorx::QorXtension& extension, IR::Cfg& cfg, Qorx::ExtensionSite& site,
                              Qorx::AnnotationSource* annotations = nullptr,
                              const PathBudget& budget = {});

}  // namespace Qor::Host
