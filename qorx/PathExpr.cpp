/*
 * Keeps the process-wide PathModel in one atomic pointer and forwards the non-inline PathExpr
 * operations to it. Each operation loads the model once, then answers the empty path, null or
 * false when no model is installed or the path is empty.
 */
#include "qorx/PathExpr.h"

#include <atomic>

#include "qorx/PathModel.h"

namespace Qor::Qorx {
namespace {
// Being atomic, the pointer can be swapped by SetPathModel while other threads read it; `exchange`
// hands back the model it replaced.
std::atomic<PathModel*> currentModel{nullptr};
}  // namespace

PathModel* SetPathModel(PathModel* model) {
    return currentModel.exchange(model);
}
PathModel* GetPathModel() {
    return currentModel.load();
}

// With no model or a null symbol the word stays 0, which is the empty path.
PathExpr::PathExpr(const IR::Symbol* symbol) {
    PathModel* model = GetPathModel();
    if (model != nullptr && symbol != nullptr) {
        *this = model->MakePath(symbol);
    }
}

PathExpr PathExpr::Deref(IR::Type* pointee, bool flag) const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() ? model->Deref(*this, pointee, flag) : PathExpr();
}

PathExpr PathExpr::GetParent() const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() ? model->GetParent(*this) : PathExpr();
}

IR::Type* PathExpr::Type() const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() ? model->GetType(*this) : nullptr;
}

IR::Symbol* PathExpr::Root() const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() ? model->GetRoot(*this) : nullptr;
}

IR::Symbol* PathExpr::Field() const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() ? model->GetField(*this) : nullptr;
}

// Both paths must be valid, so an empty path is never reported as a prefix, not even of another
// empty path.
bool PathExpr::IsPrefixOf(const PathExpr& other) const {
    PathModel* model = GetPathModel();
    return model != nullptr && IsValid() && other.IsValid() ? model->IsPrefixOf(*this, other)
                                                            : false;
}

}  // namespace Qor::Qorx
