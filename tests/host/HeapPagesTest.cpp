#include "host/HeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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

// A tuned heap grows and is advised while several threads fill and free it;
// every block keeps what was written to it.
TEST(HeapPagesTest, ATunedHeapKeepsWhatThreadsWriteWhileItGrows) {
    AdviseHeapGrowth();  // before PrepareHeap: does nothing
    PrepareHeap(1);
    PrepareHeap(4);  // only the first call counts
    auto fill = [](unsigned seed, bool& intact) {
        std::vector<std::unique_ptr<std::uint64_t[]>> blocks;
        for (unsigned i = 0; i < 2000; ++i) {
            const std::size_t count = 64 + (i * 37 + seed) % 4096;
            blocks.push_back(std::make_unique<std::uint64_t[]>(count));
            blocks.back()[count - 1] = i ^ seed;
            AdviseHeapGrowth();
        }
        intact = true;
        for (unsigned i = 0; i < blocks.size(); ++i) {
            const std::size_t count = 64 + (i * 37 + seed) % 4096;
            intact = intact && blocks[i][count - 1] == (i ^ seed);
        }
    };
    bool intact[4] = {};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back(fill, t, std::ref(intact[t]));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (bool each : intact) {
        EXPECT_TRUE(each);
    }
}

}  // namespace
}  // namespace Qor::Host
