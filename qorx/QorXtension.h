#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qorx/AnalysisExtension.h"
#include "qorx/PathExpr.h"
#include "qorx/QorxApi.h"

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {

class PathOutcome;
class PathSource;
class PathState;

// The two-word answer of BeginPaths; extensions that keep nothing answer {null, 0}.
struct PathsResult {
    const void* data = nullptr;
    std::uint64_t size = 0;
};
static_assert(sizeof(PathsResult) == 16);

// One argument of a call as the path analysis describes it. Only `path` is for
// extensions; the rest is the host's.
struct CallArgumentPath {
    PathExpr path;
    std::uint8_t hostData[96];
};
static_assert(sizeof(CallArgumentPath) == 104);
using CallArgumentPaths = std::span<const CallArgumentPath>;

// An extension that takes part in the host's path analysis of a function
// (after AnalyzeFunction answered true). Every callback defaults to doing
// nothing. HostWord arguments are the host's and are not to be read. Pointers
// handed in are valid for the call.
//
// The host calls, per function: BeginPaths before the transfers whose uses are
// matched by aliasing; per path BeginPath, the node and expression callbacks,
// EndPath; finally EndPaths. VisitExpression for an assignment comes before
// the transfers that evaluate the assignment's target.
class QORX_API QorXtension : public AnalysisExtension {
public:
    // 1. The analysis of the function's paths begins.
    virtual PathsResult BeginPaths(HostWord context, PathState* state);
    // 2. One path begins.
    virtual void BeginPath(HostWord context, PathState* state);
    // 3. One path ended with `outcome`.
    virtual void EndPath(HostWord context, PathOutcome* outcome);
    // 4. All paths are done.
    virtual void EndPaths(HostWord context, PathState* state);
    // 5. Paths join at `node`.
    virtual void MergePaths(IR::CfgNode* node, HostWord context, PathState* state);
    // 6. The path reaches `node`.
    virtual void VisitNode(IR::CfgNode* node, HostWord context, PathState* state);
    // 7. A declaration node brings `variable` into scope.
    virtual void TransferDeclaration(IR::CfgNode* node, HostWord context, PathState* state,
                                     PathSource* variable);
    // 8. The path leaves branch or switch `node` through successor slot `successor`.
    virtual void TransferBranch(IR::CfgNode* node, HostWord context, PathState* state,
                                std::size_t successor);
    // 9. A return node hands back `value`.
    virtual void TransferReturn(IR::CfgNode* node, HostWord context, PathState* state,
                                PathSource* value);
    // 10. A throw node leaves the function.
    virtual void TransferThrow(IR::CfgNode* node, HostWord context, PathState* state);
    // 11. A call is evaluated with the argument paths `arguments`.
    virtual void TransferCall(IR::CfgNode* callNode, HostWord context, PathState* state,
                              HostWord first, HostWord second, CallArgumentPaths arguments);
    // 12. The call at `node` returned; `result` is its value's path.
    virtual void TransferCallReturn(IR::CfgNode* node, HostWord context, PathState* state,
                                    PathSource* result);
    // 13. The call at `node` raised an exception.
    virtual void TransferCallUnwind(IR::CfgNode* node, HostWord context, PathState* state);
    // 14. The host is about to evaluate `expression` (outermost first).
    virtual void VisitExpression(HostWord context, IR::Expression* expression);
    // 15. `expression` is evaluated at `node`; `target` and `source` are the
    // paths of its operands (for an assignment: assigned and assigned-from).
    virtual void TransferExpression(IR::CfgNode* node, IR::Expression* expression, HostWord context,
                                    PathState* state, HostWord word, PathSource* target,
                                    PathSource* source);
    // 16. The condition of a branch is taken as `value`.
    virtual void TransferCondition(IR::CfgNode* node, IR::Expression* condition, HostWord context,
                                   PathState* state, bool value);
    // 17. The value of `expression` is used; `value` is its path.
    virtual void TransferUse(IR::CfgNode* node, IR::Expression* expression, HostWord context,
                             PathState* state, HostWord word, PathSource* value);

    ~QorXtension() override;
};

}  // namespace Qor::Qorx
