#pragma once

#include <cstddef>
#include <functional>

namespace Qor::Sentrel {

// Calls `work(i)` for every i in [0, count) on up to `jobs` threads (the
// calling thread being one of them) and returns when all calls are done.
// `work` must not throw; calls for different i may run at the same time.
void ForEachInParallel(std::size_t count, unsigned jobs,
                       const std::function<void(std::size_t)>& work);

}  // namespace Qor::Sentrel
