#include "cfg/cfg/CfgPredecessorLists.h"

#include <algorithm>

#include "cfg/cfg/CfgSuccessorLists.h"
#include "utility/Assert.h"

namespace Qor::IR {

void PredecessorLists::Build(const std::vector<CfgNode*>& nodes, const Cfg* cfg) {
    std::vector<List> lists(nodes.size(), List{0, 0, 0});
    // Count the edges into each node, then place each list after the previous one.
    for (std::size_t id = 0; id < nodes.size(); ++id) {
        if (id + kPrefetchNodesAhead < nodes.size()) {
            Prefetch(nodes[id + kPrefetchNodesAhead]);
        }
        if (id + kPrefetchTargetsAhead < nodes.size()) {
            Prefetch(nodes[id + kPrefetchTargetsAhead]->successors_.data());
        }
        for (const CfgNode* successor : nodes[id]->successors_) {
            if (successor == nullptr || successor->cfg_ != cfg) {
                continue;
            }
            if (!(successor->id_ < nodes.size())) {
                RUK_FAIL("id < nodes.size()");
            }
            ++lists[successor->id_].capacity;
        }
    }
    std::size_t total = 0;
    for (List& list : lists) {
        list.start = total;
        total += list.capacity;
    }
    std::vector<CfgNode*> pool(total);
    for (std::size_t id = 0; id < nodes.size(); ++id) {
        if (id + kPrefetchTargetsAhead < nodes.size()) {
            Prefetch(nodes[id + kPrefetchTargetsAhead]->successors_.data());
        }
        for (const CfgNode* successor : nodes[id]->successors_) {
            if (successor != nullptr && successor->cfg_ == cfg) {
                List& list = lists[successor->id_];
                pool[list.start + list.size++] = nodes[id];
            }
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
    if (lists_.capacity() - lists_.size() < extra) {
        lists_.reserve(std::max(lists_.size() + extra, 2 * lists_.capacity()));
    }
}

void PredecessorLists::Append(std::size_t id, CfgNode* from) {
    List& list = lists_[id];
    if (list.size == list.capacity) {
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
    std::copy(found + 1, last, found);
    --list.size;
    return true;
}

}  // namespace Qor::IR
