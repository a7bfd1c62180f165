#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "utility/ReferenceCounted.h"

namespace Qor::IO {

class StorageManager;

// The registry of the storage managers of one stored file: managers by name
// and version, the dependencies between them, and the order in which their
// sections appear (every manager after the managers it depends on).
// The directory holds a reference on each manager added.
//
// Internal errors (RukException): a null manager ("sm"), a dependency of a
// manager on itself ("Self-dependency"), dependencies that cannot be ordered
// ("Dependency order inconcsistent."), an index out of range
// ("i < smlist_.size()"), a manager not registered ("StorageManager not in
// this directory"), and stored manager ids that do not match the registered
// set ("Persisted Id invalid for this set of managers",
// "Bad Id: Incomplete set of managers").
class StorageManagerDirectory : public Utility::ReferenceCounted {
public:
    // The manager registered under `name` when its registered version is not
    // above `version`; null otherwise.
    virtual StorageManager* Find(std::string_view name, std::uint32_t version) = 0;
    // The section of (fromName, fromVersion) must come after that of
    // (toName, toVersion). Pairs naming a manager that is not registered (when
    // the order is built) are ignored.
    virtual void AddDependency(std::string_view fromName, std::uint32_t fromVersion,
                               std::string_view toName, std::uint32_t toVersion) = 0;
    // Registers a manager under its own name and version, or the version given.
    virtual void Add(StorageManager* sm) = 0;
    virtual void Add(StorageManager* sm, std::uint32_t version) = 0;
    // Whether any manager is registered; if so the name and version of the
    // first one in dependency order.
    virtual bool GetFirst(std::string& name, std::uint32_t& version) = 0;
    // The managers in dependency order.
    virtual std::size_t GetCount() = 0;
    virtual StorageManager* GetAt(std::size_t i) = 0;
    virtual std::size_t GetIndex(const StorageManager* manager) = 0;
    // The registered version of the manager at index i.
    virtual std::uint32_t GetVersionAt(std::size_t i) = 0;
    // Checks the indexes of the managers a stored file names: each must be
    // an index of this directory, named once, and every manager must be named.
    virtual void CheckIds(std::span<const std::uint64_t> ids) = 0;
};

// Calls RequestDeferred on every manager of the directory, in order, until
// none has anything left to request.
void RequestDeferredDependencies(StorageManagerDirectory& directory);

// Makes a C_StorageManagerDirectory (reference count 1, owned by the caller).
StorageManagerDirectory* CreateStorageManagerDirectory();

}  // namespace Qor::IO
