#pragma once

#include <cstdint>

#include "qorx/QorxApi.h"

// Test controls of the host allocator. Not for production hosts.
namespace Qor::Qorx::Testing {

// From now on, lets `succeeding` calls of Allocator::Allocate through and then
// makes the following `failing` calls return null. Replaces any earlier plan.
QORX_API void FailAllocations(std::uint64_t succeeding, std::uint64_t failing);
// Cancels any planned failures.
QORX_API void StopFailingAllocations();

struct AllocationCounts {
    std::uint64_t allocations = 0;    // successful Allocate calls
    std::uint64_t deallocations = 0;  // Deallocate calls with a non-null block
    std::uint64_t failures = 0;       // Allocate calls that returned null
};
// Totals since the process started.
QORX_API AllocationCounts GetAllocationCounts();

}  // namespace Qor::Qorx::Testing
