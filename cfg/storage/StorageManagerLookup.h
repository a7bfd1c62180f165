#pragma once

#include "cfg/storage/StorageManager.h"
#include "cfg/symbol/SymbolKind.h"

namespace Qor::IR {
class Cfg;
class Expression;
class TypeManager;
class Type;
class Symbol;
class Suppression;
struct Location;
}  // namespace Qor::IR

namespace Qor::IO {

class C_ExtraDataStorageManager;

// What a storage manager is given to find the managers of the objects it
// refers to. Does not own the managers it names. Fill it before the managers
// that use it start work, and do not point a member at another manager while
// they work (the typed getters remember the last manager they checked).
class StorageManagerLookup {
public:
    virtual ~StorageManagerLookup() = default;

    StorageManager* typeStorageManager_ = nullptr;
    StorageManager* typeSymbolStorageManager_ = nullptr;
    StorageManager* globalSymbolStorageManager_ = nullptr;
    StorageManager* localSymbolStorageManager_ = nullptr;
    StorageManager* expressionStorageManager_ = nullptr;
    StorageManager* suppressionStorageManager_ = nullptr;
    StorageManager* locationStorageManager_ = nullptr;
    // Optional: where managers keep what their records do not hold. Without
    // it nothing beyond the records is written, and reading gives defaults.
    C_ExtraDataStorageManager* extraDataStorageManager_ = nullptr;
    // The type manager registered with this lookup (it registers itself at creation).
    IR::TypeManager* typeManager_ = nullptr;

    // Typed access. A missing manager (or one for other objects) is the
    // internal error "StorageManagerLookup must define type" (types),
    // "StorageManagerLookup must define symbol" (any symbol partition),
    // "StorageManagerLookup must define expression", "... suppression",
    // "... location".
    ObjectStorageManager<IR::Type>* GetTypeStorageManager() const;
    ObjectStorageManager<IR::Symbol>* GetSymbolStorageManager(IR::SymbolPartition partition) const;
    ObjectStorageManager<IR::Expression>* GetExpressionStorageManager() const;
    ObjectStorageManager<const IR::Suppression>* GetSuppressionStorageManager() const;
    ObjectStorageManager<const IR::Location>* GetLocationStorageManager() const;

private:
    // The last manager each getter checked and its typed pointer (the checks
    // run for every stored reference).
    struct Checked {
        StorageManager* manager = nullptr;
        void* typed = nullptr;
    };
    mutable Checked checked_[7];
};

}  // namespace Qor::IO
