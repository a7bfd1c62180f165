#pragma once

namespace Qor::IR {
class TypeManager;
}

namespace Qor::IO {

class StorageManager;

// What a storage manager is given to find the managers of the objects it
// refers to. Does not own the managers it names.
class StorageManagerLookup {
public:
    virtual ~StorageManagerLookup() = default;

    StorageManager* typeStorageManager_ = nullptr;
    StorageManager* typeSymbolStorageManager_ = nullptr;
    StorageManager* globalSymbolStorageManager_ = nullptr;
    StorageManager* localSymbolStorageManager_ = nullptr;
    // The type manager registered with this lookup (it registers itself at creation).
    IR::TypeManager* typeManager_ = nullptr;
};

}  // namespace Qor::IO
