#pragma once

// The predecessor lists of a graph's nodes, by node id, kept in one shared pool
// instead of one heap block per node: built from the graph's successor id
// arrays without reading the nodes, then edited in place. A list that outgrows its room moves to
// the end of the pool with twice the room; the room it leaves is reclaimed at the next build.
// Private to the graph component.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cfg/cfg/CfgNode.h"

namespace Qor::IR {

struct SuccessorLists;

class PredecessorLists {
public:
    // One list per node of `nodes`, an entry per edge of `successors` (the
    // graph's edges as id arrays) into it, in the order of the edges' sources
    // and slots.
    void Build(const SuccessorLists& successors, const std::vector<CfgNode*>& nodes);
    // No lists; frees the memory.
    void Clear();

    std::size_t size() const { return lists_.size(); }
    CfgNodeList Of(std::size_t id) const {
        const List& list = lists_[id];
        return {pool_.data() + list.start, list.size};
    }
    // Room for `extra` more (empty) lists.
    void Reserve(std::size_t extra);
    // One more node, with no predecessors.
    void AddEmpty() { lists_.push_back({pool_.size(), 0, 0}); }
    // Keeps the lists of the first `count` nodes.
    void Truncate(std::size_t count) { lists_.resize(count); }
    // Appends `from` to the list of `id`; on failure nothing has changed.
    void Append(std::size_t id, CfgNode* from);
    // Removes the first `from` of the list of `id`; false when there is none.
    bool EraseOne(std::size_t id, const CfgNode* from);
    void Empty(std::size_t id) { lists_[id].size = 0; }
    void Swap(std::size_t a, std::size_t b) { std::swap(lists_[a], lists_[b]); }

private:
    struct List {
        std::size_t start;
        std::uint32_t size;
        std::uint32_t capacity;
    };

    std::vector<List> lists_;
    std::vector<CfgNode*> pool_;
};

}  // namespace Qor::IR
