// The plug-in's global allocation and release functions: every heap block of
// the plug-in's own code comes from the host allocator. The library's version
// script keeps these definitions local, so they serve only this library and
// never stand in for the host process's operator new and delete.
#include <cstddef>
#include <cstdint>
#include <new>

#include "qorx/Allocator.h"

namespace {

using Qor::Qorx::Allocator;

// The throwing forms must raise std::bad_alloc; a null result from the host allocator means
// failure.
void* AllocateOrThrow(std::size_t size) {
    void* block = Allocator::Allocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// Alignments at or below the default new alignment go straight to the host allocator.
// DeallocateAligned makes the same test, so each free matches its allocation.
bool IsOverAligned(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

// Over-aligned blocks: the host block is larger by the alignment and a
// pointer; the pointer in front of the aligned address keeps the host block.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (!IsOverAligned(alignment)) {
        return Allocator::Allocate(size);
    }
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t extra = align + sizeof(void*);
    // Without this check, size plus extra could wrap and allocate a block that is too small.
    if (size > SIZE_MAX - extra) {
        return nullptr;
    }
    void* block = Allocator::Allocate(size + extra);
    if (block == nullptr) {
        return nullptr;
    }
    // Starting one pointer past the block leaves room for the back-pointer. Rounding up costs at
    // most align-1 more bytes, which extra covers. Example: block 0x1008, align 32 gives start
    // 0x1010, aligned 0x1020, and the block pointer stored at 0x1018.
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    std::uintptr_t aligned = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = block;
    return reinterpret_cast<void*>(aligned);
}

void DeallocateAligned(void* p, std::align_val_t alignment) noexcept {
    if (p == nullptr) {
        return;
    }
    // Must get the same alignment as the allocation: an over-aligned p is not the host block
    // itself, and the block is read from the slot just before it.
    Allocator::Deallocate(IsOverAligned(alignment) ? static_cast<void**>(p)[-1] : p);
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void* block = AllocateAligned(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
// The nothrow forms pass a null from the host allocator straight through instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocator::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocator::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    Allocator::Deallocate(p);
}
void operator delete[](void* p) noexcept {
    Allocator::Deallocate(p);
}
// The size is ignored; the host allocator releases by pointer alone.
void operator delete(void* p, std::size_t) noexcept {
    Allocator::Deallocate(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Allocator::Deallocate(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Allocator::Deallocate(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Allocator::Deallocate(p);
}
// Aligned forms go through DeallocateAligned to recover the original host block.
void operator delete(void* p, std::align_val_t alignment) noexcept {
    DeallocateAligned(p, alignment);
}
void operator delete[](void* p, std::align_val_t alignment) noexcept {
    DeallocateAligned(p, alignment);
}
void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept {
    DeallocateAligned(p, alignment);
}
void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept {
    DeallocateAligned(p, alignment);
}
void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    DeallocateAligned(p, alignment);
}
void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    DeallocateAligned(p, alignment);
}
