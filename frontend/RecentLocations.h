#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qor::IR {
class Location;
}

namespace Qor::FrontEnd {

// The IR locations of recently mapped raw source locations, in a fixed table
// where each raw location has one slot and a newer one takes it over. For
// lookups that repeat close together (the places of one statement) without
// the cost of a growing map. Raw location 0 (the invalid one) is never kept.
class RecentLocations {
public:
    // The location kept for `raw`, or null.
    const IR::Location* Find(std::uint32_t raw) const {
        const Slot& slot = slots_[SlotOf(raw)];
        return slot.raw == raw && raw != 0 ? slot.location : nullptr;
    }
    void Keep(std::uint32_t raw, const IR::Location* location) {
        slots_[SlotOf(raw)] = Slot{raw, location};
    }

private:
    static constexpr unsigned kSlotBits = 12;

    struct Slot {
        std::uint32_t raw = 0;
        const IR::Location* location = nullptr;
    };

    static std::size_t SlotOf(std::uint32_t raw) {
        return static_cast<std::uint32_t>(raw * 2654435761U) >> (32 - kSlotBits);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kSlotBits);
};

}  // namespace Qor::FrontEnd
