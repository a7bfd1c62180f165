#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "cfg/suppress/Suppression.h"

namespace Qor::IR {

// The suppression record: a sorted set of warning numbers. Reading the i-th
// number in ascending i costs constant time each through a cursor cache;
// moving the cursor is the only change a read makes.
class C_Suppression final : public Suppression {
public:
    explicit C_Suppression(std::set<std::uint32_t> numbers);
    C_Suppression(const C_Suppression&) = delete;
    C_Suppression& operator=(const C_Suppression&) = delete;

    std::size_t GetCount() const override { return map_.size(); }
    // i >= GetCount() is the internal error "i < map_.size()".
    std::uint32_t Get(std::size_t i) const override;
    bool IsSuppressed(std::uint32_t number) const override { return map_.contains(number); }
    std::string ToString() const override;

    const std::set<std::uint32_t>& Numbers() const { return map_; }

private:
    std::set<std::uint32_t> map_;
    mutable std::size_t cursorIndex_ = 0;
    mutable std::set<std::uint32_t>::const_iterator cursor_;
};

}  // namespace Qor::IR
