#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Qor::Utility {

// A map from object addresses to small values: one flat open-addressing table
// (linear probing, power-of-two size, at most 3/4 full), so a lookup touches
// one or two cache lines and an entry costs no heap block of its own, unlike a
// node-based map. Null keys are not allowed. Entries are never removed.
template <typename Key, typename Value>
class PointerMap {
public:
    // The value of `key`, or null. Valid until the next insertion.
    const Value* Find(const Key* key) const {
        if (size_ == 0) {
            return nullptr;
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.key == key) {
                return &slot.value;
            }
            if (slot.key == nullptr) {
                return nullptr;
            }
        }
    }

    // Enters `key` (not null) with `value` unless it is present; answers
    // whether it was entered.
    bool TryEmplace(const Key* key, Value value) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            Grow();
        }
        std::size_t i = Home(key);
        for (; slots_[i].key != nullptr; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                return false;
            }
        }
        slots_[i] = Slot{key, std::move(value)};
        ++size_;
        return true;
    }

    // The value of `key` (not null), entered value-initialised when absent.
    // Valid until the next insertion.
    Value& operator[](const Key* key) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            Grow();
        }
        std::size_t i = Home(key);
        for (; slots_[i].key != nullptr; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                return slots_[i].value;
            }
        }
        slots_[i].key = key;
        ++size_;
        return slots_[i].value;
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };

    std::size_t Home(const Key* key) const {
        // Fibonacci hashing of the address: the high bits of the product.
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        shift_ = 64;
        for (std::size_t n = slots_.size(); n > 1; n >>= 1) {
            --shift_;
        }
        for (Slot& slot : old) {
            if (slot.key != nullptr) {
                std::size_t i = Home(slot.key);
                while (slots_[i].key != nullptr) {
                    i = (i + 1) & mask_;
                }
                slots_[i] = std::move(slot);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t size_ = 0;
};

}  // namespace Qor::Utility
