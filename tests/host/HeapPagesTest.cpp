#include "host/HeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace Qor::Host {
namespace {

TEST(HeapPagesTest, TheUsersOwnAllocatorTunablesStand) {
    struct Case {
        const char* tunables;
        bool mayTune;
    };
    const Case cases[] = {
        {nullptr, true},
        {"", true},
        {"glibc.pthread.rseq=0", true},
        {"glibc.malloc.hugetlb=1", false},
        {"glibc.pthread.rseq=0:glibc.malloc.arena_max=2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayTuneHeap(c.tunables), c.mayTune) << (c.tunables ? c.tunables : "(none)");
    }
}

// A serial run's heap is grown ahead by its reserve and keeps what is written
// to it.
TEST(HeapPagesTest, ASerialRunsHeapIsGrownAheadAndKeepsItsContents) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the allocator is not glibc's";
#else
    AdviseHeapGrowth();  // before PrepareHeap: does nothing
    PrepareHeap(1);
    PrepareHeap(4);  // only the first call counts
    rlimit data{};
    rlimit space{};
    // Under strict overcommit the reserve may be refused, and the run goes on without it.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    int overcommitMode = 0;
    overcommit >> overcommitMode;
    if (MayTuneHeap(std::getenv("GLIBC_TUNABLES")) && getrlimit(RLIMIT_DATA, &data) == 0 &&
        getrlimit(RLIMIT_AS, &space) == 0 && data.rlim_cur == RLIM_INFINITY &&
        space.rlim_cur == RLIM_INFINITY && overcommitMode != 2) {
        EXPECT_GE(mallinfo2().arena, std::size_t{256} << 20);
    }
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks;
    for (unsigned i = 0; i < 4000; ++i) {
        const std::size_t count = 64 + (i * 37) % 4096;
        blocks.push_back(std::make_unique<std::uint64_t[]>(count));
        blocks.back()[count - 1] = i;
        AdviseHeapGrowth();
    }
    for (unsigned i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(blocks[i][64 + (i * 37) % 4096 - 1], i);
    }
#endif
}

}  // namespace
}  // namespace Qor::Host
