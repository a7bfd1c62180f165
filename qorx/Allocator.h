#pragma once

#include <cstddef>

#include "qorx/QorxApi.h"

namespace Qor::Qorx {

// The host's allocator. Every heap block of a plug-in comes from here (the
// plug-in's global operator new and delete forward to these two).
//
// Blocks are compatible with the process's global operator new and delete in
// both directions: a block from Allocate may be released with ::operator
// delete and a block from ::operator new with Deallocate. Containers and
// strings therefore cross the boundary freely (a vector grown by the plug-in
// is freed by the host, a string made by Format is freed by the plug-in).
class QORX_API Allocator {
public:
    // A block of at least `size` bytes aligned for any fundamental type, or
    // null when memory is exhausted. Never throws.
    static void* Allocate(std::size_t size) noexcept;
    // Releases a block from Allocate (or ::operator new). Null is ignored.
    static void Deallocate(void* block) noexcept;
};

}  // namespace Qor::Qorx
