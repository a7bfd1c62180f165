#pragma once

#include "qorx/PathExpr.h"
#include "qorx/QorxApi.h"

namespace Qor::Qorx {

// An operand's access path as the host hands it to a transfer callback.
class QORX_API PathSource {
public:
    // Never null; the path may be empty. Valid for the callback.
    virtual const PathExpr* GetPath() = 0;

protected:
    ~PathSource() = default;
};

}  // namespace Qor::Qorx
