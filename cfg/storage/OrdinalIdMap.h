#pragma once

#include <cstddef>
#include <cstdint>

#include "utility/OrdinalMap.h"

namespace Qor::IO {

// Ids of objects by address, for a storage manager whose objects carry an
// ordinal (their place in their manager's creation order): the ids sit in an
// OrdinalMap by ordinal, so that objects requested in about the order they
// were made are found in neighbouring slots instead of by hashing their
// addresses into a table far larger than the cache. Ordinals need not be
// unique, and objects without one (kNoOrdinal) are kept by address.
//
// Ids are never 0; Find answers 0 for an object without an id. `ordinal` must
// be the same in every call for one object.
template <typename T>
class OrdinalIdMap {
public:
    static constexpr std::uint32_t kNoOrdinal = Utility::OrdinalMap<T, std::uint64_t>::kNoOrdinal;

    std::uint64_t Find(const T* key, std::uint32_t ordinal) const {
        const std::uint64_t* id = ids_.Find(key, ordinal);
        return id != nullptr ? *id : 0;
    }

    // Enters `key` (not null, not yet present) with `id` (not 0).
    void Insert(const T* key, std::uint32_t ordinal, std::uint64_t id) {
        ids_.TryEmplace(key, ordinal, id);
    }

    // Changes the id of `key`, which must be present.
    void Update(const T* key, std::uint32_t ordinal, std::uint64_t id) {
        ids_.At(key, ordinal) = id;
    }

    std::size_t size() const { return ids_.size(); }

    void clear() { ids_.clear(); }

private:
    Utility::OrdinalMap<T, std::uint64_t> ids_;
};

}  // namespace Qor::IO
