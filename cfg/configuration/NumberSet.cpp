/*
 * Maintains the map of first to last so that ranges never overlap or touch. AddRange merges a new
 * range with its neighbours, and Contains, Count and the iterator all rely on that ordering.
 * Overflow at the int64 maximum is avoided by testing for kMax before adding 1.
 */
#include "cfg/configuration/NumberSet.h"

#include <limits>

namespace Qor::Configuration {

NumberSet::NumberSet(std::initializer_list<std::int64_t> numbers) {
    for (auto n : numbers) {
        Add(n);
    }
}

void NumberSet::AddRange(std::int64_t first, std::int64_t last) {
    if (last < first) {
        return;
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Merge with a range that ends at or just before `first`.
    auto it = ranges_.upper_bound(first);
    if (it != ranges_.begin()) {
        auto previous = std::prev(it);
        if (previous->second == kMax || previous->second + 1 >= first) {
            first = previous->first;
            if (previous->second > last) {
                last = previous->second;
            }
            it = ranges_.erase(previous);
        }
    }
    // Absorb every range that starts within or just after [first, last].
    while (it != ranges_.end() && (last == kMax || it->first <= last + 1)) {
        if (it->second > last) {
            last = it->second;
        }
        it = ranges_.erase(it);
    }
    ranges_.emplace(first, last);
}

bool NumberSet::Contains(std::int64_t number) const {
    // The range starting at or before number is the only one that can hold it.
    auto it = ranges_.upper_bound(number);
    if (it == ranges_.begin()) {
        return false;
    }
    return std::prev(it)->second >= number;
}

std::uint64_t NumberSet::Count() const {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = 0;
    for (const auto& [first, last] : ranges_) {
        // last - first fits in uint64 even for the full int64 range.
        std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
        if (span == kMax || total > kMax - span - 1) {
            return kMax;
        }
        total += span + 1;
    }
    return total;
}

std::vector<std::pair<std::int64_t, std::int64_t>> NumberSet::Ranges() const {
    return {ranges_.begin(), ranges_.end()};
}

NumberSet::const_iterator::const_iterator(RangeIterator range, RangeIterator end)
    : range_(range), end_(end), current_(range != end ? range->first : 0) {}

NumberSet::const_iterator& NumberSet::const_iterator::operator++() {
    if (current_ == range_->second) {
        ++range_;
        // Past the last range, current_ becomes 0 to match end(), whose equality check then
        // compares only range_.
        current_ = range_ != end_ ? range_->first : 0;
    } else {
        ++current_;
    }
    return *this;
}

}  // namespace Qor::Configuration
