#pragma once

#include "qorx/LocationList.h"
#include "qorx/PathExpr.h"
#include "qorx/QorxApi.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Qorx {

// The host's state of one analysed path at the current callback.
class QORX_API PathState {
public:
    // True: the extension is to stop work on this function. `node` and the
    // two words are the callback's node and the two arguments after it, as
    // the host passed them.
    virtual bool ShouldStop(IR::CfgNode* node, HostWord first, HostWord second) = 0;
    // Sets `aliases` to the list of abstract locations `path` may alias
    // (possibly empty, never null), replacing what it held.
    virtual void GetAliases(Utility::RefPtr<LocationList>& aliases, const PathExpr& path) = 0;

protected:
    ~PathState() = default;
};

}  // namespace Qor::Qorx
