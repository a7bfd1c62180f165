/*
 * Builds and edits per-node predecessor lists held as ranges of one shared pool. Build counts each
 * node's incoming edges from the successor id arrays, lays the lists out back to back and fills
 * them in source-id order. Append, EraseOne and Empty then edit a list in place.
 */
#include "cfg/cfg/CfgPredecessorLists.h"

#include <algorithm>

#include "cfg/cfg/CfgSuccessorLists.h"
#include "utility/Assert.h"

namespace Qor::IR {

void PredecessorLists::Build(const SuccessorLists& successors, const std::vector<CfgNode*>& nodes) {
    RUK_ASSERT(successors.Count() == nodes.size());
    // Count the edges into each node, then place each list after the previous one.
    std::vector<List> lists(nodes.size(), List{0, 0, 0});
    // The counts go into capacity, so each list gets exactly its edge count of room and size can
    // count up from zero in the fill pass; three edges into node 5 give capacity 3.
    for (std::uint32_t target : successors.targets) {
        ++lists[target].capacity;
    }
    std::size_t total = 0;
    for (List& list : lists) {
        list.start = total;
        total += list.capacity;
    }
    std::vector<CfgNode*> pool(total);
    for (std::uint32_t id = 0; id < successors.Count(); ++id) {
        for (std::uint32_t target : successors.Of(id)) {
            List& list = lists[target];
            pool[list.start + list.size++] = nodes[id];
        }
    }
    lists_ = std::move(lists);
    pool_ = std::move(pool);
}

void PredecessorLists::Clear() {
    lists_.clear();
    lists_.shrink_to_fit();
    pool_.clear();
    pool_.shrink_to_fit();
}

void PredecessorLists::Reserve(std::size_t extra) {
    // Growing to at least twice the capacity keeps a run of AddEmpty calls amortised.
    if (lists_.capacity() - lists_.size() < extra) {
        lists_.reserve(std::max(lists_.size() + extra, 2 * lists_.capacity()));
    }
}

void PredecessorLists::Append(std::size_t id, CfgNode* from) {
    List& list = lists_[id];
    if (list.size == list.capacity) {
        // Room doubles, at least 2: a full list of 3 gets 6. A list that is last in the pool grows
        // where it is; any other is copied to the pool's end and its old slots stay unused until
        // the next Build.
        const std::uint32_t capacity = std::max<std::uint32_t>(2, 2 * list.capacity);
        if (list.start + list.capacity == pool_.size()) {
            pool_.resize(list.start + capacity);  // the list is last: grow it where it is
        } else {
            const std::size_t start = pool_.size();
            pool_.resize(start + capacity);
            std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(list.start), list.size,
                        pool_.begin() + static_cast<std::ptrdiff_t>(start));
            list.start = start;
        }
        list.capacity = capacity;
    }
    pool_[list.start + list.size++] = from;
}

bool PredecessorLists::EraseOne(std::size_t id, const CfgNode* from) {
    List& list = lists_[id];
    auto first = pool_.begin() + static_cast<std::ptrdiff_t>(list.start);
    auto last = first + list.size;
    auto found = std::find(first, last, from);
    if (found == last) {
        return false;
    }
    // Shifting the tail down keeps the remaining predecessors in their order.
    std::copy(found + 1, last, found);
    --list.size;
    return true;
}

}  // namespace Qor::IR
