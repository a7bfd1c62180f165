#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace Qor::Configuration {

// An ordered set of integers kept as disjoint, non-adjacent closed ranges, so
// a range like 1-4000000000 costs one entry. Iteration yields the elements
// in increasing order, one at a time, without materialising them.
class NumberSet {
public:
    using value_type = std::int64_t;

    NumberSet() = default;
    NumberSet(std::initializer_list<std::int64_t> numbers);

    // Adds every number from `first` to `last` inclusive; nothing when last < first.
    void AddRange(std::int64_t first, std::int64_t last);
    void Add(std::int64_t number) { AddRange(number, number); }

    bool Contains(std::int64_t number) const;
    bool IsEmpty() const { return ranges_.empty(); }
    // The number of elements, saturated at the largest std::uint64_t.
    std::uint64_t Count() const;
    // The ranges as (first, last) pairs in increasing order.
    std::vector<std::pair<std::int64_t, std::int64_t>> Ranges() const;

    bool operator==(const NumberSet& other) const { return ranges_ == other.ranges_; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int64_t*;
        using reference = const std::int64_t&;

        const_iterator() = default;
        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return range_ == other.range_ && (range_ == end_ || current_ == other.current_);
        }

    private:
        friend class NumberSet;
        using RangeIterator = std::map<std::int64_t, std::int64_t>::const_iterator;
        const_iterator(RangeIterator range, RangeIterator end);
        RangeIterator range_{};
        RangeIterator end_{};
        std::int64_t current_ = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(ranges_.begin(), ranges_.end()); }
    const_iterator end() const { return const_iterator(ranges_.end(), ranges_.end()); }

private:
    std::map<std::int64_t, std::int64_t> ranges_;  // first -> last
};

}  // namespace Qor::Configuration
