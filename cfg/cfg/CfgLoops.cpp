// Depth-first order and loop nesting over the depth-first spanning tree, with a
// union-find whose find compresses paths. Every walk is iterative and runs
// over compressed successor arrays; the work is near-linear in nodes plus edges.

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgLoopAnalysis.h"
#include "utility/Assert.h"
#include "utility/CheckedSpan.h"

namespace Qor::IR {

namespace {

using Analysis = Cfg::LoopAnalysis;
constexpr std::uint32_t kNone = Analysis::kNotReached;

// Preorder numbers and last descendants, successors in slot order.
void DepthFirst(const Cfg& cfg, Analysis& a) {
    // The walk reads the successor snapshot held by the analysis, not the live graph, so its
    // numbers match the lists that the later passes iterate.
    const SuccessorLists& successors = *a.successors;
    const std::uint32_t count = successors.Count();
    a.preorderOf.assign(count, kNone);
    a.order.clear();
    a.order.reserve(count);
    a.last.assign(count, 0);
    const CfgNode* entry = cfg.GetEntry();
    // With no entry in this graph nothing is numbered: order and last stay empty, so the loop pass
    // sees zero reached nodes.
    if (!IsNodeOf(cfg, entry)) {
        a.last.clear();
        return;
    }
    struct Frame {
        std::uint32_t node;
        // Cursor for this node's next unexplored edge; it runs from start[node] up to start[node +
        // 1].
        std::uint32_t nextEdge;  // index into successors.targets
    };
    std::vector<Frame> stack;
    auto visit = [&](std::uint32_t node) {
        a.preorderOf[node] = static_cast<std::uint32_t>(a.order.size());
        a.order.push_back(node);
        stack.push_back({node, successors.start[node]});
    };
    visit(static_cast<std::uint32_t>(entry->GetId()));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextEdge < successors.start[top.node + 1]) {
            // The cursor advances before visit is called, because visit's push_back can reallocate
            // the stack and leave top dangling; nothing reads top after that.
            std::uint32_t successor = successors.targets[top.nextEdge++];
            if (a.preorderOf[successor] == kNone) {
                visit(successor);
            }
            continue;
        }
        // By now every descendant has been numbered, and preorder gives a subtree consecutive
        // numbers, so the highest number handed out is the last descendant. Example: the entry has
        // edges to A and then C, and A has an edge to B; they are numbered A 1, B 2, C 3, so A
        // closes with last 2 and the entry with last 3.
        a.last[a.preorderOf[top.node]] = static_cast<std::uint32_t>(a.order.size() - 1);
        stack.pop_back();
    }
    // last was sized per id but is indexed by preorder number, so it shrinks to the reached count.
    a.last.resize(a.order.size());
}

// Compressed lists of predecessors, by preorder number of the target.
struct PredecessorLists {
    std::vector<std::uint32_t> start;  // size count + 1
    std::vector<std::uint32_t> items;

    // One node's items lie between start[node] and start[node + 1]; node must be below the list
    // count.
    Utility::CheckedSpan<std::uint32_t> Of(std::uint32_t node) const {
        return {items.data() + start[node], start[node + 1] - start[node]};
    }
};

class UnionFind {
public:
    explicit UnionFind(std::uint32_t count) : parent_(count) {
        std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
    }
    std::uint32_t Find(std::uint32_t x) {
        std::uint32_t root = x;
        while (parent_[root] != root) {
            root = parent_[root];
        }
        // The second pass points every node on the path straight at the root, so later finds from
        // them take a single step.
        while (parent_[x] != root) {
            std::uint32_t next = parent_[x];
            parent_[x] = root;
            x = next;
        }
        return root;
    }
    // Makes `head` the representative of `member`'s set (member is a representative).
    void Unite(std::uint32_t member, std::uint32_t head) { parent_[member] = head; }

private:
    std::vector<std::uint32_t> parent_;
};

// Needs DepthFirst to have filled order, preorderOf and last in the same analysis; all work inside
// uses preorder numbers, mapped back to ids only at the end.
void FindLoops(const Cfg& cfg, Analysis& a, bool withLoopSuccessors) {
    const std::vector<CfgNode*>& nodes = cfg.GetNodes();
    const std::uint32_t reached = static_cast<std::uint32_t>(a.order.size());

    // Classify every edge between reached nodes (by preorder number) as a back
    // edge or not, and list the predecessors of each kind per target.
    PredecessorLists back, other;
    back.start.assign(reached + 1, 0);
    other.start.assign(reached + 1, 0);
    auto forEachEdge = [&](auto&& visit) {
        for (std::uint32_t v = 0; v < reached; ++v) {
            for (std::uint32_t successor : a.successors->Of(a.order[v])) {
                // Successors of a reached node were reached too, so w always has a preorder number
                // below reached.
                visit(v, a.preorderOf[successor]);
            }
        }
    };
    forEachEdge([&](std::uint32_t v, std::uint32_t w) {
        // An edge v to w is a back edge when w is a tree ancestor of v, self-loops included.
        // Counts go one slot ahead, so the partial sums below turn them into start offsets.
        ++(a.IsAncestor(w, v) ? back : other).start[w + 1];
    });
    std::partial_sum(back.start.begin(), back.start.end(), back.start.begin());
    std::partial_sum(other.start.begin(), other.start.end(), other.start.begin());
    back.items.resize(back.start[reached]);
    other.items.resize(other.start[reached]);
    {
        // Write cursors per target, each starting at the offset of its list.
        std::vector<std::uint32_t> backFill(back.start.begin(), back.start.end() - 1);
        std::vector<std::uint32_t> otherFill(other.start.begin(), other.start.end() - 1);
        forEachEdge([&](std::uint32_t v, std::uint32_t w) {
            if (a.IsAncestor(w, v)) {
                back.items[backFill[w]++] = v;
            } else {
                other.items[otherFill[w]++] = v;
            }
        });
    }

    UnionFind sets(reached);
    std::vector<std::uint32_t> parentOf(reached, 0);  // preorder number; 0 is the entry
    std::vector<bool> isHead(reached, false);
    // Records the head whose body a node last joined, so the membership marks never need clearing
    // between heads.
    std::vector<std::uint32_t> inBodyOf(reached, kNone);
    std::vector<std::uint32_t> body;
    a.irreducible = false;
    a.anyLoopHead = false;
    a.withLoopSuccessors = withLoopSuccessors;
    a.directMembers.clear();

    // Heads are taken in decreasing preorder, innermost first. A loop already handled has been
    // collapsed into its head, so Find on any node inside it returns that head, and an outer loop
    // takes the whole inner loop in as one member.
    for (std::uint32_t w = reached; w-- > 0;) {
        body.clear();
        bool head = false;
        for (std::uint32_t v : back.Of(w)) {
            head = true;
            if (v == w) {
                continue;  // a self-loop makes a head with nothing else in its body
            }
            std::uint32_t x = sets.Find(v);
            if (x != w && inBodyOf[x] != w) {
                inBodyOf[x] = w;
                body.push_back(x);
            }
        }
        // Grow the body backwards through the other predecessors.
        for (std::size_t i = 0; i < body.size(); ++i) {
            for (std::uint32_t y : other.Of(body[i])) {
                std::uint32_t representative = sets.Find(y);
                // A predecessor outside w's subtree reaches the body without passing through w;
                // the graph is flagged and that predecessor is not added.
                if (!a.IsAncestor(w, representative)) {
                    a.irreducible = true;  // the loop is entered other than at its head
                    continue;
                }
                if (representative != w && inBodyOf[representative] != w) {
                    inBodyOf[representative] = w;
                    body.push_back(representative);
                }
            }
        }
        for (std::uint32_t x : body) {
            parentOf[x] = w;
            // w is still its own root here, since only a head with a lower number can absorb it,
            // and such heads are handled later.
            sets.Unite(x, w);
        }
        // Only back edges set head or start a body, so a node that heads no loop has no members
        // and gives no parentOf entries.
        if (head) {
            isHead[w] = true;
            a.anyLoopHead = true;
            if (withLoopSuccessors) {
                // Members are preorder numbers; an inner head stands for its whole loop, and
                // GetLoopBody expands it.
                a.directMembers[w] = body;
            }
        }
    }

    // Results per node id; nodes the walk did not reach stay at level 0 under the entry.
    a.loopParent.assign(nodes.size(), cfg.GetEntry());
    a.isLoopHead.assign(nodes.size(), false);
    a.loopLevel.assign(nodes.size(), 0);
    std::vector<std::uint16_t> level(reached, 0);
    constexpr std::uint16_t kMaxLevel = std::numeric_limits<std::uint16_t>::max();
    for (std::uint32_t p = 0; p < reached; ++p) {
        // A head precedes its body in preorder, so its level is already known.
        std::uint32_t parent = parentOf[p];
        // A parent of 0 adds no level. Example: a head at preorder 2 outside any loop gets level 0
        // and its members get level 1; a head nested in it also gets level 1, with its own members
        // at level 2. Depth stops at 65535.
        if (parent != 0) {
            level[p] = level[parent] == kMaxLevel ? kMaxLevel
                                                  : static_cast<std::uint16_t>(level[parent] + 1);
        }
        std::uint32_t id = a.order[p];
        // The entry's own parentOf is 0, so the entry becomes its own loop parent.
        a.loopParent[id] = nodes[a.order[parent]];
        a.isLoopHead[id] = isHead[p];
        a.loopLevel[id] = level[p];
    }
    a.loopsComputed = true;
}

}  // namespace

// The new analysis replaces the cached one only after both passes finish, so a throw leaves loops_
// untouched. Returns whether any loop head was found.
bool Cfg::ComputeLoops(bool withLoopSuccessors) {
    auto analysis = std::make_unique<LoopAnalysis>();
    analysis->successors = GetSuccessorLists();
    DepthFirst(*this, *analysis);
    FindLoops(*this, *analysis, withLoopSuccessors);
    loops_ = std::move(analysis);
    return loops_->anyLoopHead;
}

LoopInfo Cfg::GetLoopInfo(std::uint64_t id) {
    if (loops_ == nullptr || !loops_->loopsComputed) {
        ComputeLoops(false);
    }
    LoopInfo info;
    // The checked access rejects an id past the node count; the other two vectors have the same
    // size, so the plain reads after it stay in range.
    info.level = Utility::CheckedAt(loops_->loopLevel, id);
    info.isLoopHead = loops_->isLoopHead[id];
    info.loopParent = loops_->loopParent[id];
    return info;
}

bool Cfg::IsIrreducible() {
    if (loops_ == nullptr || !loops_->loopsComputed) {
        ComputeLoops(false);
    }
    return loops_->irreducible;
}

const std::set<CfgNode*>& Cfg::GetLoopBody(std::uint64_t id) {
    if (loops_ == nullptr || !loops_->loopsComputed) {
        ComputeLoops(true);
    }
    LoopAnalysis& a = *loops_;
    const std::vector<bool>* isLoopHead = &a.isLoopHead;
    if (!(id < isLoopHead->size()) || !(*isLoopHead)[id]) {
        RUK_FAIL("(*isLoopHead)[id]");
    }
    // Bodies need the members recorded by a run with loop successors; an earlier run without them
    // fails here and is not recomputed.
    if (!a.withLoopSuccessors) {
        RUK_FAIL("loopBodies");
    }
    auto cached = a.loopBodies.find(id);
    if (cached != a.loopBodies.end()) {
        return cached->second;
    }
    // The body is built in its cached slot and returned by reference; std::map keeps that
    // reference valid as other heads are added.
    std::set<CfgNode*>& result = a.loopBodies[id];
    // The walk starts at the head and expands each inner head through its own members; each node
    // joins exactly one member list, so no node is pushed twice.
    std::vector<std::uint32_t> stack{a.preorderOf[id]};
    while (!stack.empty()) {
        std::uint32_t x = stack.back();
        stack.pop_back();
        result.insert(nodes_[a.order[x]]);
        auto members = a.directMembers.find(x);
        if (members != a.directMembers.end()) {
            stack.insert(stack.end(), members->second.begin(), members->second.end());
        }
    }
    return result;
}

const std::vector<CfgNode*>& Cfg::GetLoopSuccessors(CfgNode* head) {
    if (loops_ == nullptr || !loops_->loopsComputed) {
        ComputeLoops(true);
    }
    LoopAnalysis& a = *loops_;
    if (!a.withLoopSuccessors) {
        RUK_FAIL("loopSuccs != NULL");
    }
    static const std::vector<CfgNode*> kNoSuccessors;
    // A head that IsNodeOf rejects, or a node that heads no loop, gets the shared empty list
    // instead of a failure.
    if (!IsNodeOf(*this, head) || !a.isLoopHead[head->GetId()]) {
        return kNoSuccessors;
    }
    auto cached = a.loopSuccessors.find(head);
    if (cached != a.loopSuccessors.end()) {
        return cached->second;
    }
    const std::set<CfgNode*>& body = GetLoopBody(head->GetId());
    std::vector<std::uint32_t> inOrder;  // preorder numbers
    for (const CfgNode* node : body) {
        inOrder.push_back(a.preorderOf[node->GetId()]);
    }
    // Sorting by preorder makes the exits follow the walk instead of the pointer order of the set.
    std::sort(inOrder.begin(), inOrder.end());
    std::vector<CfgNode*>& result = a.loopSuccessors[head];
    std::set<CfgNode*> seen;
    for (std::uint32_t p : inOrder) {
        for (std::uint32_t successor : a.successors->Of(a.order[p])) {
            CfgNode* node = nodes_[successor];
            // Each target outside the body is listed once, where it is first seen: members go in
            // preorder, and each member's edges in slot order.
            if (body.count(node) == 0 && seen.insert(node).second) {
                result.push_back(node);
            }
        }
    }
    return result;
}

}  // namespace Qor::IR
