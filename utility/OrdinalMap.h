#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "utility/PointerMap.h"

namespace Qor::Utility {

// A map from objects that carry an ordinal (their place in their manager's
// creation order, `key->GetOrdinal()`) to small values: an object's entry sits
// at its ordinal in chunks of slots, so entering and finding the objects of
// one manager costs an index instead of a hash probe, objects made together
// have neighbouring entries, and growing never moves the entries made (nor
// touches their memory twice). The slot holds the object's address too, so
// ordinals need not be unique: an object whose slot is taken (one of another
// manager with the same ordinal), an object without an ordinal (`kNoOrdinal`)
// and one whose ordinal lies far beyond the entries so far (the slots would
// mostly stay empty) go to a PointerMap. Null keys are not allowed; entries
// are never removed; an object's ordinal must not change while it is a key.
template <typename Key, typename Value>
class OrdinalMap {
public:
    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t{0};

    // The value of `key`, or null. Valid until the next insertion.
    const Value* Find(const Key* key) const { return Find(key, key->GetOrdinal()); }
    // Enters `key` (not null) with `value` unless it is present; answers
    // whether it was entered.
    bool TryEmplace(const Key* key, Value value) {
        return TryEmplace(key, key->GetOrdinal(), std::move(value));
    }
    // The value of `key` (not null), entered value-initialised when absent.
    // Valid until the next insertion.
    Value& operator[](const Key* key) { return At(key, key->GetOrdinal()); }

    // The same with the ordinal given, for keys whose ordinal their user
    // knows (kNoOrdinal: none); `ordinal` must be the same in every call for
    // one key.
    const Value* Find(const Key* key, std::uint32_t ordinal) const {
        if (const Slot* slot = SlotAt(ordinal); slot != nullptr && slot->key == key) {
            return &slot->value;
        }
        return others_.size() == 0 ? nullptr : others_.Find(key);
    }
    bool TryEmplace(const Key* key, std::uint32_t ordinal, Value value) {
        if (Slot* slot = SlotFor(key, ordinal); slot != nullptr) {
            if (slot->key == key) {
                return false;
            }
            *slot = Slot{key, std::move(value)};
            ++size_;
            return true;
        }
        if (others_.TryEmplace(key, std::move(value))) {
            ++size_;
            return true;
        }
        return false;
    }
    Value& At(const Key* key, std::uint32_t ordinal) {
        if (Slot* slot = SlotFor(key, ordinal); slot != nullptr) {
            if (slot->key != key) {
                slot->key = key;
                ++size_;
            }
            return slot->value;
        }
        const std::size_t before = others_.size();
        Value& value = others_[key];
        size_ += others_.size() - before;
        return value;
    }

    std::size_t size() const { return size_; }

    // Forgets every entry and gives back the memory.
    void clear() { *this = OrdinalMap(); }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };

    // The slot at `ordinal` when its chunk was made, else null.
    const Slot* SlotAt(std::uint32_t ordinal) const {
        const std::size_t chunk = ordinal / kChunkSlots;
        return chunk < chunks_.size() && chunks_[chunk] != nullptr
                   ? &chunks_[chunk][ordinal % kChunkSlots]
                   : nullptr;
    }

    // The slot `key` has or may take: its own, or a free one at its ordinal;
    // null when the key belongs with the others.
    Slot* SlotFor(const Key* key, std::uint32_t ordinal) {
        if (Slot* slot = const_cast<Slot*>(SlotAt(ordinal)); slot != nullptr) {
            if (slot->key == key) {
                return slot;
            }
            // A key entered with the others before its chunk was made stays there.
            const bool free = slot->key == nullptr && others_.Find(key) == nullptr;
            return free ? slot : nullptr;
        }
        const std::size_t chunk = ordinal / kChunkSlots;
        const bool near = chunk < chunks_.size() || ordinal < 4 * size_ + kStartSlots;
        if (ordinal == kNoOrdinal || !near || others_.Find(key) != nullptr) {
            return nullptr;
        }
        if (chunk >= chunks_.size()) {
            chunks_.resize(chunk + 1);
        }
        chunks_[chunk] = std::make_unique<Slot[]>(kChunkSlots);
        return &chunks_[chunk][ordinal % kChunkSlots];
    }

    static constexpr std::size_t kChunkSlots = 4096;
    // Chunks up to a few times the entries (plus a start), so that entering a
    // few objects of a large manager costs no more than a table.
    static constexpr std::size_t kStartSlots = 4096;

    std::vector<std::unique_ptr<Slot[]>> chunks_;  // null: none made there yet
    PointerMap<Key, Value> others_;
    std::size_t size_ = 0;
};

}  // namespace Qor::Utility
