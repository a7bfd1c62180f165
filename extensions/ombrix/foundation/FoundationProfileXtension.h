#pragma once

#include <cstdint>
#include <set>
#include <unordered_set>
#include <vector>

#include "extensions/ombrix/foundation/TrackedParam.h"
#include "extensions/ombrix/foundation/UseKind.h"
#include "qorx/PathExpr.h"
#include "qorx/QorXtension.h"

namespace Qor::Ombrix {

// Expressions by identity, hashed as their address shifted right by 3.
struct ExpressionAddressHash {
    std::size_t operator()(const IR::Expression* expression) const noexcept {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(expression) >> 3);
    }
};
using ExpressionSet = std::unordered_set<const IR::Expression*, ExpressionAddressHash>;

// The const and annotation checker (defects 26400 to 26452). It takes part in
// the host's path analysis: AnalyzeFunction screens the parameters, reports
// redundant input annotations (26450, 26452) and tracks every pointer
// parameter whose pointee is not const; the transfer callbacks attribute each
// read, write or copy to the tracked parameter it reaches; CompleteFunction
// reports the parameters that are only read through (26400 to 26404) and
// input annotations on parameters that are not (26410). Every report is a
// function defect.
//
// One object serves one function at a time; the host must not interleave the
// callbacks of two functions. The per-function state lives until the next
// AnalyzeFunction. The host's site must be set before the first callback.
class FoundationProfileXtension : public Qorx::QorXtension {
public:
    FoundationProfileXtension();
    ~FoundationProfileXtension() override;

    // "FoundationProfileXtension".
    Qorx::WideStringView GetName() const override;
    // Calls BeginFunction, resets the state and screens the parameters. False
    // (after EndFunction) when the graph has no function symbol, the symbol is
    // not a function or it has no type; true otherwise.
    bool AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;
    // The const verdicts, one report at most per tracked parameter. Changes no
    // state.
    void CompleteFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) override;

    // 1st: fills the alias set of every tracked parameter that has none yet.
    // Answers {null, 0}.
    Qorx::PathsResult BeginPaths(Qorx::HostWord context, Qorx::PathState* state) override;
    // 3rd: a path that ended with status 0 to 2 completes the function.
    void EndPath(Qorx::HostWord context, Qorx::PathOutcome* outcome) override;
    // 11th: each argument is read (passed to a pointer-to-const parameter) or
    // read and written (anything else).
    void TransferCall(IR::CfgNode* callNode, Qorx::HostWord context, Qorx::PathState* state,
                      Qorx::HostWord first, Qorx::HostWord second,
                      Qorx::CallArgumentPaths arguments) override;
    // 14th: remembers the target of an assignment until the assignment itself
    // is transferred.
    void VisitExpression(Qorx::HostWord context, IR::Expression* expression) override;
    // 15th: the use rules of assignments, compound assignments, increments,
    // comparisons, arithmetic and subscripts.
    void TransferExpression(IR::CfgNode* node, IR::Expression* expression, Qorx::HostWord context,
                            Qorx::PathState* state, Qorx::HostWord word, Qorx::PathSource* target,
                            Qorx::PathSource* source) override;
    // 17th: a used value is read.
    void TransferUse(IR::CfgNode* node, IR::Expression* expression, Qorx::HostWord context,
                     Qorx::PathState* state, Qorx::HostWord word, Qorx::PathSource* value) override;

    // The alias ids of `path` and of every shorter path above it, from `state`.
    static std::set<std::uint64_t> BuildAliasSet(Qorx::PathState* state, Qorx::PathExpr path);
    // Attributes a use of `path` to the first tracked parameter that it reaches:
    // directly (a path rooted at a parameter that is the parameter's pointee or
    // has the parameter as a prefix) or else through shared alias ids. True when
    // a parameter took it. An empty path reaches nothing.
    bool MarkUse(Qorx::PathState* state, Qorx::PathExpr path, std::uint32_t kind);

    // Per-function state.
    std::vector<TrackedParam> trackedParams;
    ExpressionSet pendingTargets;
    bool pathCompleted = false;

private:
    // The common start of the transfer callbacks: false (after EndFunction)
    // when the host asks to stop.
    bool MayGoOn(IR::CfgNode* node, Qorx::HostWord first, Qorx::HostWord second,
                 Qorx::PathState* state);
    // The uses of an assignment's right operand `value`, whose path is
    // `source`, assigned to `target`.
    void MarkAssignedValue(Qorx::PathState* state, const IR::Expression* target,
                           const IR::Expression* value, Qorx::PathExpr source);
    void ScreenParameter(Qorx::AnnotationSource* annotations, IR::Cfg& cfg, std::uint64_t index);
};

// The initial bucket count of the pending-target set.
inline constexpr std::size_t kPendingTargetBuckets = 8;

}  // namespace Qor::Ombrix
