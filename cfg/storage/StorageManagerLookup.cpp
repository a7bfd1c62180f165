/*
 * Implements the typed getters. Each picks one untyped manager pointer from the lookup and
 * converts it with As, which remembers in a slot of checked_ the last manager it converted and the
 * resulting typed pointer. Repeated calls with the same manager then skip the dynamic_cast. Slot 0
 * serves types, the symbol partitions start at slot 1, and slots 4 to 6 serve expressions,
 * suppressions and locations.
 */
#include "cfg/storage/StorageManagerLookup.h"

#include "utility/Assert.h"

namespace Qor::IO {

namespace {

template <typename T, typename Checked>
ObjectStorageManager<T>* As(StorageManager* manager, Checked& checked, const char* missing) {
    // A cache hit requires a non-null manager, so a null manager always reaches the dynamic_cast,
    // yields null and reports `missing`.
    if (manager != nullptr && manager == checked.manager) {
        return static_cast<ObjectStorageManager<T>*>(checked.typed);
    }
    auto* typed = dynamic_cast<ObjectStorageManager<T>*>(manager);
    if (typed == nullptr) {
        Utility::AssertionFailed(__FILE__, __LINE__, missing);
    }
    // Records the pair only after the cast succeeds, so a failed check is repeated on the next
    // call.
    checked.manager = manager;
    checked.typed = typed;
    return typed;
}

}  // namespace

ObjectStorageManager<IR::Type>* StorageManagerLookup::GetTypeStorageManager() const {
    return As<IR::Type>(typeStorageManager_, checked_[0], "StorageManagerLookup must define type");
}

ObjectStorageManager<IR::Symbol>* StorageManagerLookup::GetSymbolStorageManager(
    IR::SymbolPartition partition) const {
    // Any partition other than Global or Type selects the local symbol manager.
    StorageManager* manager = partition == IR::SymbolPartition::Global ? globalSymbolStorageManager_
                              : partition == IR::SymbolPartition::Type ? typeSymbolStorageManager_
                                                                       : localSymbolStorageManager_;
    // Each partition gets its own slot, offset by one past the type slot, so the symbol managers
    // do not displace one another's cached pointers.
    return As<IR::Symbol>(manager, checked_[1 + static_cast<int>(partition)],
                          "StorageManagerLookup must define symbol");
}

ObjectStorageManager<IR::Expression>* StorageManagerLookup::GetExpressionStorageManager() const {
    return As<IR::Expression>(expressionStorageManager_, checked_[4],
                              "StorageManagerLookup must define expression");
}

ObjectStorageManager<const IR::Suppression>* StorageManagerLookup::GetSuppressionStorageManager()
    const {
    return As<const IR::Suppression>(suppressionStorageManager_, checked_[5],
                                     "StorageManagerLookup must define suppression");
}

ObjectStorageManager<const IR::Location>* StorageManagerLookup::GetLocationStorageManager() const {
    return As<const IR::Location>(locationStorageManager_, checked_[6],
                                  "StorageManagerLookup must define location");
}

}  // namespace Qor::IO
