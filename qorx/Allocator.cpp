#include "qorx/Allocator.h"

#include <atomic>
#include <mutex>
#include <new>

#include "qorx/AllocatorTesting.h"

namespace Qor::Qorx {
namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> deallocations{0};
std::atomic<std::uint64_t> failures{0};

// Planned failures (tests only). `planned` is the fast check; the counters are
// guarded by the mutex.
std::atomic<bool> planned{false};
std::mutex planMutex;
std::uint64_t succeedingLeft = 0;
std::uint64_t failingLeft = 0;

bool PlannedFailure() {
    if (!planned.load(std::memory_order_acquire)) {
        return false;
    }
    std::lock_guard lock(planMutex);
    if (failingLeft == 0) {
        return false;
    }
    if (succeedingLeft > 0) {
        --succeedingLeft;
        return false;
    }
    if (--failingLeft == 0) {
        planned.store(false, std::memory_order_release);
    }
    return true;
}

}  // namespace

// The process's global allocation functions back the host allocator, so that
// blocks can be released on either side of the plug-in boundary.
void* Allocator::Allocate(std::size_t size) noexcept {
    if (PlannedFailure()) {
        failures.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr) {
        failures.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Allocator::Deallocate(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    deallocations.fetch_add(1, std::memory_order_relaxed);
    ::operator delete(block);
}

namespace Testing {

void FailAllocations(std::uint64_t succeeding, std::uint64_t failing) {
    std::lock_guard lock(planMutex);
    succeedingLeft = succeeding;
    failingLeft = failing;
    planned.store(failing > 0, std::memory_order_release);
}

void StopFailingAllocations() {
    FailAllocations(0, 0);
}

AllocationCounts GetAllocationCounts() {
    return AllocationCounts{allocations.load(), deallocations.load(), failures.load()};
}

}  // namespace Testing
}  // namespace Qor::Qorx
