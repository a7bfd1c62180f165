#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Qor::IO {

// Ids of objects by address, for the storage managers: an open-addressing
// table (linear probing, power-of-two size) that is much kinder to the cache
// than a node-based map when a unit holds millions of references. Ids are
// never 0; Find answers 0 for an object without an id.
template <typename T>
class PointerIdMap {
public:
    std::uint64_t Find(const T* key) const {
        if (slots_.empty()) {
            return 0;
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.key == key) {
                return slot.id;
            }
            if (slot.key == nullptr) {
                return 0;
            }
        }
    }

    // Enters `key` (not null, not yet present) with `id` (not 0).
    void Insert(const T* key, std::uint64_t id) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            Grow();
        }
        Place(key, id);
        ++size_;
    }

    // Changes the id of `key`, which must be present.
    void Update(const T* key, std::uint64_t id) {
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                slots_[i].id = id;
                return;
            }
        }
    }

    std::size_t size() const { return size_; }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        mask_ = 0;
        size_ = 0;
    }

private:
    struct Slot {
        const T* key = nullptr;
        std::uint64_t id = 0;
    };

    std::size_t Home(const T* key) const {
        // Fibonacci hashing of the address; the low bits are alignment.
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }

    void Place(const T* key, std::uint64_t id) {
        std::size_t i = Home(key);
        while (slots_[i].key != nullptr) {
            i = (i + 1) & mask_;
        }
        slots_[i] = Slot{key, id};
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key != nullptr) {
                Place(slot.key, slot.id);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace Qor::IO
