#include "utility/RunArena.h"

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <vector>

namespace Qor::Utility {
namespace {

// Runs of every size class (empty, small, filling a block, larger than a
// quarter block) interleaved: each keeps its own values after all the others
// were copied, so no run shares storage with another.
TEST(RunArenaTest, RunsOfEverySizeKeepTheirValues) {
    RunArena<int, 64> arena;  // 16 ints a block; runs over 4 get their own block
    const std::vector<std::size_t> sizes{0, 1, 3, 4, 5, 16, 2, 40, 4, 1, 15, 3, 0, 7};
    std::vector<std::vector<int>> expected;
    std::vector<std::span<int>> runs;
    int next = 0;
    for (std::size_t size : sizes) {
        std::vector<int> values(size);
        std::iota(values.begin(), values.end(), next);
        next += static_cast<int>(size);
        runs.push_back(arena.Copy(values));
        expected.push_back(std::move(values));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(std::vector<int>(runs[i].begin(), runs[i].end()), expected[i]) << "run " << i;
    }
    EXPECT_EQ(runs[0].data(), nullptr);
}

}  // namespace
}  // namespace Qor::Utility
