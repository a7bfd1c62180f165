/*
 * Spreads indexed work over threads that each take the next index from a shared atomic counter, so
 * a faster thread takes more items. The calling thread drains too, then joins its helpers.
 */
#include "tools/sentrel/ParallelUnits.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Qor::Sentrel {

void ForEachInParallel(std::size_t count, unsigned jobs,
                       const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    // A `jobs` of 0 counts as 1, and no more threads start than there are items. For example,
    // count 3 with jobs 8 gives 3 threads, 2 of them helpers.
    std::size_t threads = std::min<std::size_t>(jobs == 0 ? 1 : jobs, count);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(drain);
    }
    drain();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace Qor::Sentrel
