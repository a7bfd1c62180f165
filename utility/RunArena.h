#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace Qor::Utility {

// Copies of runs of trivially copyable values (children lists, texts), each run
// contiguous, kept in large blocks and freed together when the arena dies.
// Runs never move: spans stay valid for the arena's life. A run longer than a
// quarter of a block gets a block of its own, so the space left unused at the
// end of a block stays small. Not thread-safe.
template <typename T, std::size_t kBlockBytes = 64 * 1024>
class RunArena {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    RunArena() = default;
    RunArena(const RunArena&) = delete;
    RunArena& operator=(const RunArena&) = delete;

    // A copy of `values`; an empty run is an empty span (no storage).
    std::span<T> Copy(std::span<const T> values) {
        if (values.empty()) {
            return {};
        }
        T* run = Allocate(values.size());
        std::copy(values.begin(), values.end(), run);
        return {run, values.size()};
    }

    // Storage for `count` values (uninitialised) that stays put.
    T* Allocate(std::size_t count) {
        if (count > kPerBlock / 4) {
            return large_.emplace_back(std::make_unique_for_overwrite<T[]>(count)).get();
        }
        if (blocks_.empty() || kPerBlock - used_ < count) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kPerBlock));
            used_ = 0;
        }
        T* run = blocks_.back().get() + used_;
        used_ += count;
        return run;
    }

private:
    static constexpr std::size_t kPerBlock = std::max<std::size_t>(kBlockBytes / sizeof(T), 4);

    std::vector<std::unique_ptr<T[]>> blocks_;  // shared blocks; the last one is being filled
    std::vector<std::unique_ptr<T[]>> large_;   // one run each
    std::size_t used_ = 0;                      // values handed out from the last block
};

}  // namespace Qor::Utility
