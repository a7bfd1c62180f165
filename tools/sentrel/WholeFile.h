#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Qor::Sentrel {

// Leaves the bytes a vector grows by uninitialised: a buffer that is about to
// be read into need not be cleared first.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using FileBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Replaces `bytes` with the contents of the regular file at `path`, read
// with one system call where the file allows (its size is taken first; a
// file that grows or shrinks meanwhile is read as far as it goes). False
// when the path names no regular file or it cannot be read (never there, or
// removed by another process meanwhile). `bytes` keeps its capacity, so one
// buffer can serve a run of files without a heap block each.
bool ReadWholeFile(const std::string& path, FileBytes& bytes);

}  // namespace Qor::Sentrel
