#pragma once

#include "qorx/PathExpr.h"
#include "qorx/QorxApi.h"

namespace Qor::Qorx {

// What a host's path analysis provides behind the PathExpr operations. The
// host installs one model for the process before any PathExpr operation runs
// and keeps it alive while paths are in use. Paths given to a model were made
// by that model (or are empty).
class QORX_API PathModel {
public:
    virtual PathExpr MakePath(const IR::Symbol* symbol) = 0;
    virtual PathExpr Deref(PathExpr path, IR::Type* pointee, bool flag) = 0;
    virtual PathExpr GetParent(PathExpr path) = 0;
    virtual IR::Type* GetType(PathExpr path) = 0;
    virtual IR::Symbol* GetRoot(PathExpr path) = 0;
    virtual bool IsPrefixOf(PathExpr prefix, PathExpr path) = 0;
    // The field a path's last step selects; null for a root or a dereference.
    // Models that do not tell fields apart answer null.
    virtual IR::Symbol* GetField(PathExpr) { return nullptr; }

protected:
    ~PathModel() = default;
};

// Installs `model` (null removes it) and returns the one it replaces. Without
// a model every PathExpr operation gives the empty path, null or false.
QORX_API PathModel* SetPathModel(PathModel* model);
QORX_API PathModel* GetPathModel();

}  // namespace Qor::Qorx
