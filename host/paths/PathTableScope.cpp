/*
 * Routes the process-wide PathModel to a per-thread PathTable. A thread_local pointer holds the
 * calling thread's table, ThreadPathModel forwards each operation to it, and PathTableScope swaps
 * that pointer in and restores it on exit.
 */
#include "host/paths/PathTableScope.h"

#include "host/paths/PathTable.h"
#include "qorx/PathModel.h"

namespace Qor::Host {
namespace {

// Each thread starts with no table.
thread_local PathTable* currentTable = nullptr;

// The process-wide model: the calling thread's table, or nothing.
class ThreadPathModel final : public Qorx::PathModel {
public:
    Qorx::PathExpr MakePath(const IR::Symbol* symbol) override {
        return currentTable != nullptr ? currentTable->MakePath(symbol) : Qorx::PathExpr();
    }
    Qorx::PathExpr Deref(Qorx::PathExpr path, IR::Type* pointee, bool flag) override {
        return currentTable != nullptr ? currentTable->Deref(path, pointee, flag)
                                       : Qorx::PathExpr();
    }
    Qorx::PathExpr GetParent(Qorx::PathExpr path) override {
        return currentTable != nullptr ? currentTable->GetParent(path) : Qorx::PathExpr();
    }
    IR::Type* GetType(Qorx::PathExpr path) override {
        return currentTable != nullptr ? currentTable->GetType(path) : nullptr;
    }
    IR::Symbol* GetRoot(Qorx::PathExpr path) override {
        return currentTable != nullptr ? currentTable->GetRoot(path) : nullptr;
    }
    bool IsPrefixOf(Qorx::PathExpr prefix, Qorx::PathExpr path) override {
        return currentTable != nullptr && currentTable->IsPrefixOf(prefix, path);
    }
    IR::Symbol* GetField(Qorx::PathExpr path) override {
        return currentTable != nullptr ? currentTable->GetField(path) : nullptr;
    }
};

ThreadPathModel threadModel;

}  // namespace

// Saving the outer table lets nested scopes restore it.
PathTableScope::PathTableScope(PathTable& table) : previous_(currentTable) {
    // Installs the thread model only when it is not already the current model.
    if (Qorx::GetPathModel() != &threadModel) {
        Qorx::SetPathModel(&threadModel);
    }
    currentTable = &table;
}

PathTableScope::~PathTableScope() {
    // Restores the outer scope's table, or null when no scope was open.
    currentTable = previous_;
}

PathTable* PathTableScope::GetCurrentTable() {
    return currentTable;
}

}  // namespace Qor::Host
