#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfg/storage/PointerIdMap.h"

namespace Qor::IO {

// Ids of objects by address, for a storage manager whose objects carry an
// ordinal (their place in their manager's creation order): an object is kept
// in a vector at its ordinal, so that objects requested in about the order
// they were made are found in neighbouring slots instead of by hashing their
// addresses into a table far larger than the cache. The slot holds the
// object's address too, so ordinals need not be unique: an object whose slot
// is taken (one of another manager with the same ordinal), an object without
// an ordinal (kNoOrdinal) and one whose ordinal lies far beyond the objects
// entered so far (the slots would mostly stay empty) go to a PointerIdMap.
//
// Ids are never 0; Find answers 0 for an object without an id. `ordinal` must
// be the same in every call for one object.
template <typename T>
class OrdinalIdMap {
public:
    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t{0};

    std::uint64_t Find(const T* key, std::uint32_t ordinal) const {
        if (ordinal < slots_.size() && slots_[ordinal].key == key) {
            return slots_[ordinal].id;
        }
        return others_.size() == 0 ? 0 : others_.Find(key);
    }

    // Enters `key` (not null, not yet present) with `id` (not 0).
    void Insert(const T* key, std::uint32_t ordinal, std::uint64_t id) {
        if (ordinal != kNoOrdinal && Fits(ordinal)) {
            if (ordinal >= slots_.size()) {
                slots_.resize(static_cast<std::size_t>(ordinal) + 1);
            }
            Slot& slot = slots_[ordinal];
            if (slot.key == nullptr) {
                slot = Slot{key, id};
                ++size_;
                return;
            }
        }
        others_.Insert(key, id);
        ++size_;
    }

    // Changes the id of `key`, which must be present.
    void Update(const T* key, std::uint32_t ordinal, std::uint64_t id) {
        if (ordinal < slots_.size() && slots_[ordinal].key == key) {
            slots_[ordinal].id = id;
            return;
        }
        others_.Update(key, id);
    }

    std::size_t size() const { return size_; }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        others_.clear();
        size_ = 0;
    }

private:
    struct Slot {
        const T* key = nullptr;
        std::uint64_t id = 0;
    };

    // Slots up to a few times the objects entered (plus a start), so that
    // writing a few objects of a large manager costs no more than a table.
    bool Fits(std::uint32_t ordinal) const {
        return ordinal < slots_.size() || ordinal < 4 * size_ + kStartSlots;
    }

    static constexpr std::size_t kStartSlots = 4096;

    std::vector<Slot> slots_;
    PointerIdMap<T> others_;
    std::size_t size_ = 0;
};

}  // namespace Qor::IO
