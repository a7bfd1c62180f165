#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

#include "utility/FailFast.h"

namespace Qor::Utility {

// A read-only view over contiguous elements whose out-of-range read stops the
// process (fail-fast). The view does not own the elements.
template <typename T>
class CheckedSpan {
public:
    constexpr CheckedSpan() noexcept = default;
    constexpr CheckedSpan(const T* data, std::size_t size) noexcept : data_(data), size_(size) {}
    CheckedSpan(const std::vector<T>& v) noexcept : data_(v.data()), size_(v.size()) {}
    constexpr CheckedSpan(std::span<const T> s) noexcept : data_(s.data()), size_(s.size()) {}

    const T& operator[](std::size_t index) const noexcept {
        if (index >= size_) {
            FailFast("fail-fast: checked span read out of range");
        }
        return data_[index];
    }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr const T* data() const noexcept { return data_; }
    constexpr const T* begin() const noexcept { return data_; }
    constexpr const T* end() const noexcept { return data_ + size_; }
    std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

private:
    const T* data_ = nullptr;
    std::size_t size_ = 0;
};

// Subscript that raises the standard out-of-range error with the text the IR
// promises for vector subscripts.
template <typename Vector>
auto& CheckedAt(Vector& v, std::size_t index) {
    if (index >= v.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return v[index];
}

}  // namespace Qor::Utility
