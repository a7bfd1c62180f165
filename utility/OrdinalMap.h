#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "utility/PointerMap.h"

namespace Qor::Utility {

// A map from objects that carry an ordinal (their place in their manager's
// creation order, `key->GetOrdinal()`) to small values: an object's entry sits
// in a vector at its ordinal, so entering and finding the objects of one
// manager costs an index instead of a hash probe, and objects made together
// have neighbouring entries. The slot holds the object's address too, so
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
    const Value* Find(const Key* key) const {
        const std::uint32_t ordinal = key->GetOrdinal();
        if (ordinal < slots_.size() && slots_[ordinal].key == key) {
            return &slots_[ordinal].value;
        }
        return others_.size() == 0 ? nullptr : others_.Find(key);
    }

    // Enters `key` (not null) with `value` unless it is present; answers
    // whether it was entered.
    bool TryEmplace(const Key* key, Value value) {
        if (Slot* slot = SlotFor(key); slot != nullptr) {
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

    // The value of `key` (not null), entered value-initialised when absent.
    // Valid until the next insertion.
    Value& operator[](const Key* key) {
        if (Slot* slot = SlotFor(key); slot != nullptr) {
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

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };

    // The slot `key` has or may take: its own, or a free one at its ordinal;
    // null when the key belongs with the others.
    Slot* SlotFor(const Key* key) {
        const std::uint32_t ordinal = key->GetOrdinal();
        if (ordinal < slots_.size()) {
            Slot& slot = slots_[ordinal];
            if (slot.key == key) {
                return &slot;
            }
            // A key entered with the others before the slots reached it stays there.
            const bool free = slot.key == nullptr && others_.Find(key) == nullptr;
            return free ? &slot : nullptr;
        }
        if (ordinal == kNoOrdinal || ordinal >= 4 * size_ + kStartSlots ||
            others_.Find(key) != nullptr) {
            return nullptr;
        }
        slots_.resize(static_cast<std::size_t>(ordinal) + 1);
        return &slots_[ordinal];
    }

    // Slots up to a few times the entries (plus a start), so that entering a
    // few objects of a large manager costs no more than a table.
    static constexpr std::size_t kStartSlots = 4096;

    std::vector<Slot> slots_;
    PointerMap<Key, Value> others_;
    std::size_t size_ = 0;
};

}  // namespace Qor::Utility
