#include "host/HeapPages.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#define SENTREL_TUNE_HEAP 1
#endif

namespace Qor::Host {

bool MayTuneHeap(const char* tunables) {
    return tunables == nullptr ||
           std::string_view(tunables).find("glibc.malloc.") == std::string_view::npos;
}

#ifdef SENTREL_TUNE_HEAP

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Address space taken for the heap at the start; pages are made only when used.
constexpr std::size_t kReserve = 256 * kMiB;
// Each later growth of the heap.
constexpr std::size_t kGrowth = 64 * kMiB;
// What may stay free at the top of the heap: as much as the setting allows, so
// memory a big unit freed serves the next unit without being faulted in again.
constexpr int kKeep = std::numeric_limits<int>::max();
// Blocks up to this size come from the heap too, not from mappings of their own
// that would be faulted in afresh at every growth of a big vector.
constexpr std::size_t kMapThreshold = 32 * kMiB;

std::atomic<bool> prepareCalled{false};
std::atomic<bool> tuned{false};
std::mutex adviceMutex;
std::uintptr_t advisedEnd = 0;  // end of the heap memory already advised

std::uintptr_t HeapEnd() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

bool Unlimited(int resource) {
    rlimit limit{};
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
}

// Advises [advisedEnd, end): the caller holds adviceMutex.
void AdviseUpTo(std::uintptr_t end) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = advisedEnd & ~(page - 1);
    if (end > start) {
        // Without transparent huge pages this fails and changes nothing.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    advisedEnd = end;
}

}  // namespace

void PrepareHeap(unsigned jobs) {
    if (prepareCalled.exchange(true) || !MayTuneHeap(std::getenv("GLIBC_TUNABLES"))) {
        return;
    }
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold));
    mallopt(M_TRIM_THRESHOLD, kKeep);
    if (jobs > 1) {
        return;
    }
    mallopt(M_ARENA_MAX, 1);
    std::lock_guard lock(adviceMutex);
    advisedEnd = HeapEnd();
    // Grow the heap once by the reserve: a block larger than all the heap has
    // (so none of it can serve), freed at once, leaves the reserve at the top.
    // Not under a data or address-space limit, which the reserve could exhaust.
    if (Unlimited(RLIMIT_DATA) && Unlimited(RLIMIT_AS)) {
        mallopt(M_TOP_PAD, static_cast<int>(kReserve));
        void* volatile probe = std::malloc(mallinfo2().arena + 4096);
        std::free(probe);
    }
    mallopt(M_TOP_PAD, static_cast<int>(kGrowth));
    AdviseUpTo(HeapEnd());
    tuned = true;
}

void AdviseHeapGrowth() {
    if (!tuned.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard lock(adviceMutex);
    if (HeapEnd() > advisedEnd) {
        AdviseUpTo(HeapEnd());
    }
}

#else

void PrepareHeap(unsigned) {}
void AdviseHeapGrowth() {}

#endif

}  // namespace Qor::Host
