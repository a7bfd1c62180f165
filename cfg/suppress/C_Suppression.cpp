/*
 * Keeps a sorted set of warning numbers and answers positional reads by moving one cached
 * iterator, which is cheap when indices are read in ascending order.
 */
#include "cfg/suppress/C_Suppression.h"

#include <utility>

#include "utility/Assert.h"

namespace Qor::IR {

// map_ is declared before cursor_, so cursor_ starts at the begin of the already moved-in set.
C_Suppression::C_Suppression(std::set<std::uint32_t> numbers)
    : map_(std::move(numbers)), cursor_(map_.begin()) {}

std::uint32_t C_Suppression::Get(std::size_t i) const {
    RUK_ASSERT(i < map_.size());
    // Set iterators are only moved forward here, so a read behind the cursor restarts at the
    // beginning. For example, Get(2) then Get(1) walks one step from begin.
    if (i < cursorIndex_) {
        cursorIndex_ = 0;
        cursor_ = map_.begin();
    }
    while (cursorIndex_ < i) {
        ++cursor_;
        ++cursorIndex_;
    }
    return *cursor_;
}

std::string C_Suppression::ToString() const {
    std::string out;
    for (std::uint32_t number : map_) {
        if (!out.empty()) {
            out += ", ";
        }
        out += std::to_string(number);
    }
    return out;
}

}  // namespace Qor::IR
