#include "cfg/storage/StorageManagerLookup.h"

#include "utility/Assert.h"

namespace Qor::IO {

namespace {

template <typename T>
ObjectStorageManager<T>* As(StorageManager* manager, const char* missing) {
    auto* typed = dynamic_cast<ObjectStorageManager<T>*>(manager);
    if (typed == nullptr) {
        Utility::AssertionFailed(__FILE__, __LINE__, missing);
    }
    return typed;
}

}  // namespace

ObjectStorageManager<IR::Type>* StorageManagerLookup::GetTypeStorageManager() const {
    return As<IR::Type>(typeStorageManager_, "StorageManagerLookup must define type");
}

ObjectStorageManager<IR::Symbol>* StorageManagerLookup::GetSymbolStorageManager(
    IR::SymbolPartition partition) const {
    StorageManager* manager = partition == IR::SymbolPartition::Global ? globalSymbolStorageManager_
                              : partition == IR::SymbolPartition::Type ? typeSymbolStorageManager_
                                                                       : localSymbolStorageManager_;
    return As<IR::Symbol>(manager, "StorageManagerLookup must define symbol");
}

ObjectStorageManager<IR::Expression>* StorageManagerLookup::GetExpressionStorageManager() const {
    return As<IR::Expression>(expressionStorageManager_,
                              "StorageManagerLookup must define expression");
}

ObjectStorageManager<const IR::Suppression>* StorageManagerLookup::GetSuppressionStorageManager()
    const {
    return As<const IR::Suppression>(suppressionStorageManager_,
                                     "StorageManagerLookup must define suppression");
}

ObjectStorageManager<const IR::Location>* StorageManagerLookup::GetLocationStorageManager() const {
    return As<const IR::Location>(locationStorageManager_,
                                  "StorageManagerLookup must define location");
}

}  // namespace Qor::IO
