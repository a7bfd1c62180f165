#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace Qor::Utility {

// A vector of trivially copyable elements (pointers, ids) that keeps up to
// `Inline` of them in itself and goes to the heap only beyond that. For the
// many small lists of graph nodes (successors, expressions), which would
// otherwise cost a heap block each.
//
// The room inside holds either the elements or, once they have moved to the
// heap, the pointer to them: the vector is two counts and that room, so a list
// of up to two pointers takes 24 bytes and one of one pointer 16.
//
// The interface is the part of std::vector such lists use. Iterators are
// plain pointers, invalidated by any change of size beyond the capacity and
// by moving the vector. Growing beyond the inline room raises std::bad_alloc
// when memory runs out, leaving the vector as it was.
template <typename T, std::size_t Inline>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
    static_assert(Inline > 0, "at least one element inline");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept {}
    InlineVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    InlineVector(const InlineVector& other) { assign(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~InlineVector() { Release(); }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return capacity_; }
    T* data() noexcept { return OnHeap() ? heap_ : inline_; }
    const T* data() const noexcept { return OnHeap() ? heap_ : inline_; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size_; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    // Unchecked, as std::vector's.
    T& operator[](size_type index) noexcept { return data()[index]; }
    const T& operator[](size_type index) const noexcept { return data()[index]; }
    T& front() noexcept { return data()[0]; }
    T& back() noexcept { return data()[size_ - 1]; }
    const T& front() const noexcept { return data()[0]; }
    const T& back() const noexcept { return data()[size_ - 1]; }

    void reserve(size_type count) {
        if (count > capacity_) {
            Grow(count);
        }
    }
    void push_back(const T& value) {
        if (size_ == capacity_) {
            const T copy = value;  // `value` may be one of ours
            Grow(size_ + 1);
            heap_[size_++] = copy;
            return;
        }
        data()[size_++] = value;
    }
    void pop_back() noexcept { --size_; }
    void clear() noexcept { size_ = 0; }
    void resize(size_type count) { resize(count, T{}); }
    void resize(size_type count, const T& value) {
        if (count > size_) {
            const T copy = value;
            reserve(count);
            std::fill(data() + size_, data() + count, copy);
        }
        size_ = static_cast<std::uint32_t>(count);
    }
    void assign(size_type count, const T& value) {
        const T copy = value;
        size_ = 0;
        resize(count, copy);
    }
    // Copies [first, last), which must not lie in this vector.
    void assign(const T* first, const T* last) {
        const auto count = static_cast<size_type>(last - first);
        size_ = 0;
        reserve(count);
        if (count != 0) {
            std::memcpy(static_cast<void*>(data()), first, count * sizeof(T));
        }
        size_ = static_cast<std::uint32_t>(count);
    }
    // Inserts before `position`; returns where the value went.
    T* insert(const T* position, const T& value) {
        const auto index = static_cast<size_type>(position - data());
        push_back(value);
        T* elements = data();
        std::rotate(elements + index, elements + size_ - 1, elements + size_);
        return elements + index;
    }
    T* erase(const T* position) noexcept {
        T* elements = data();
        const auto index = static_cast<size_type>(position - elements);
        std::copy(elements + index + 1, elements + size_, elements + index);
        --size_;
        return elements + index;
    }

    friend bool operator==(const InlineVector& a, const InlineVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The elements are on the heap exactly when the capacity exceeds the room.
    bool OnHeap() const noexcept { return capacity_ > Inline; }

    void Grow(size_type wanted) {
        if (wanted > UINT32_MAX) {
            throw std::bad_alloc();
        }
        const size_type doubled = static_cast<size_type>(capacity_) * 2;
        const size_type capacity = std::min<size_type>(std::max(wanted, doubled), UINT32_MAX);
        T* grown = static_cast<T*>(::operator new(capacity * sizeof(T)));
        if (size_ != 0) {
            std::memcpy(static_cast<void*>(grown), data(), size_ * sizeof(T));
        }
        Release();
        heap_ = grown;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }

    void Release() noexcept {
        if (OnHeap()) {
            ::operator delete(heap_);
        }
        capacity_ = Inline;
    }

    // Takes `other`'s elements; `other` is left empty and inline.
    void TakeFrom(InlineVector& other) noexcept {
        if (other.OnHeap()) {
            heap_ = other.heap_;
            capacity_ = other.capacity_;
        } else {
            std::memcpy(static_cast<void*>(inline_), other.inline_, other.size_ * sizeof(T));
        }
        size_ = other.size_;
        other.capacity_ = Inline;
        other.size_ = 0;
    }

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = Inline;  // beyond Inline: the elements are at heap_
    union {
        T* heap_;
        T inline_[Inline];
    };
};

}  // namespace Qor::Utility
