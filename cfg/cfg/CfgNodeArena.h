#pragma once

// Storage for the nodes of one graph: nodes are made one after another in
// blocks that grow geometrically (from a few nodes, so small graphs stay small,
// to a fixed size), so neighbours in creation order are neighbours in memory
// and a graph holds a few heap blocks rather than one per node. A node given
// back is reset to a blank node and reused by the next one made; storage is
// only returned to the heap when the arena dies, every node destroyed then in
// creation order. Not thread-safe; used by Cfg only.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "cfg/cfg/CfgNode.h"

namespace Qor::IR {

class CfgNodeArena {
public:
    CfgNodeArena() = default;
    CfgNodeArena(const CfgNodeArena&) = delete;
    CfgNodeArena& operator=(const CfgNodeArena&) = delete;
    ~CfgNodeArena() { Clear(); }

    // A blank node of `kind` belonging to `cfg`: a reused one when any was given
    // back, else the next slot. Raises std::bad_alloc when a block cannot be had.
    CfgNode* Make(CfgNodeKind kind, Cfg* cfg) {
        if (free_ != nullptr) {
            CfgNode* node = free_;
            free_ = node->callNode_;
            node->callNode_ = nullptr;
            node->kind_ = kind;
            node->cfg_ = cfg;
            return node;
        }
        if (blocks_.empty() || used_ == blocks_.back().capacity) {
            std::size_t capacity = blocks_.empty()
                                       ? kFirstBlockNodes
                                       : std::min(2 * blocks_.back().capacity, kMaxBlockNodes);
            if (expected_ != 0) {
                capacity = expected_;
                expected_ = 0;
            }
            blocks_.reserve(blocks_.size() + 1);
            Block block{
                static_cast<CfgNode*>(::operator new(capacity * sizeof(CfgNode), kBlockAlignment)),
                capacity};
            blocks_.push_back(block);
            used_ = 0;
        }
        CfgNode* node = ::new (static_cast<void*>(blocks_.back().nodes + used_)) CfgNode(kind, cfg);
        ++used_;
        return node;
    }

    // Says that `count` more nodes are about to be made (a stored graph being
    // read): the block after the current one holds exactly those the current
    // one has no room for, up to a limit, instead of growing step by step.
    void Expect(std::size_t count) {
        const std::size_t room = blocks_.empty() ? 0 : blocks_.back().capacity - used_;
        expected_ = count <= room ? 0 : std::min(count - room, kMaxExpectedNodes);
    }

    // Takes back a node of this arena that nothing refers to any more: it is
    // reset to a blank node (its own heap blocks freed) and reused by Make.
    void GiveBack(CfgNode* node) noexcept {
        node->~CfgNode();
        ::new (static_cast<void*>(node)) CfgNode(CfgNodeKind::Nop, nullptr);
        node->callNode_ = free_;  // blank nodes are chained through their call field
        free_ = node;
    }

    // Destroys every node, oldest first, and frees the blocks.
    void Clear() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t count = b + 1 == blocks_.size() ? used_ : blocks_[b].capacity;
            for (std::size_t i = 0; i < count; ++i) {
                blocks_[b].nodes[i].~CfgNode();
            }
            ::operator delete(static_cast<void*>(blocks_[b].nodes), kBlockAlignment);
        }
        blocks_.clear();
        free_ = nullptr;
        used_ = 0;
        expected_ = 0;
    }

private:
    static constexpr std::size_t kFirstBlockNodes = 8;
    static constexpr std::size_t kMaxBlockNodes = 1024;
    static constexpr std::size_t kMaxExpectedNodes = 65536;
    // Blocks start on a cache line. A node is two lines long where pointers
    // take 8 bytes, so every node starts on a line, and what the graph walks
    // read (kind, id, successors) sits in one line.
    static constexpr std::align_val_t kBlockAlignment{64};
    static_assert(alignof(CfgNode) <= 64);

    struct Block {
        CfgNode* nodes;
        std::size_t capacity;
    };

    std::vector<Block> blocks_;
    std::size_t used_ = 0;      // nodes made in the last block
    CfgNode* free_ = nullptr;   // the last node given back, blank
    std::size_t expected_ = 0;  // the next block's size when not 0 (Expect)
};

}  // namespace Qor::IR
