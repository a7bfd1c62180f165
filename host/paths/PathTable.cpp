/*
 * Interns access paths: each Make call builds a Key from the parent's word, the step's item (a
 * symbol or a pointee type), its kind and its flag. Intern returns the word already stored for
 * that key or appends a new PathStep. Words are index plus one, so word 0 stays the empty path.
 * The queries read steps back by word and follow parent links, using the depth stored in each
 * step.
 */
#include "host/paths/PathTable.h"

#include <functional>

#include "cfg/symbol/Symbol.h"

namespace Qor::Host {

std::size_t PathTable::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t h = std::hash<std::uint64_t>()(key.parent);
    h = h * 31 + std::hash<const void*>()(key.item);
    // Kind and flag are packed into one term (kind*2 + flag).
    h = h * 31 + static_cast<std::size_t>(key.kind) * 2 + (key.flag ? 1 : 0);
    return h;
}

Qorx::PathExpr PathTable::Intern(const Key& key, const PathStep& step) {
    // The new word is taken before the push: with 3 steps stored, the new step gets word 4 and
    // lands at index 3.
    auto [at, added] = index_.try_emplace(key, steps_.size() + 1);
    if (added) {
        try {
            steps_.push_back(step);
        } catch (...) {
            index_.erase(at);
            throw;
        }
    }
    return Qorx::PathExpr(at->second);
}

Qorx::PathExpr PathTable::MakeRoot(const IR::Symbol* symbol) {
    if (symbol == nullptr) {
        return {};
    }
    // Paths hand out their root as the IR's (mutable) symbol handle.
    IR::Symbol* root = const_cast<IR::Symbol*>(symbol);
    // A root's parent word is 0, which no stored step has.
    return Intern(Key{0, symbol, PathStepKind::Root, false},
                  PathStep{PathStepKind::Root, {}, root, root, root->GetType(), false, 0});
}

Qorx::PathExpr PathTable::MakeField(Qorx::PathExpr base, const IR::Symbol* field, IR::Type* type) {
    const PathStep* parent = GetStep(base);
    if (parent == nullptr || field == nullptr) {
        return {};
    }
    IR::Symbol* member = const_cast<IR::Symbol*>(field);
    const std::uint32_t depth = parent->depth + 1;
    // The key holds the field and not the type, so a later call with another `type` returns the
    // first path with its first type.
    return Intern(Key{base.GetWord(), field, PathStepKind::Field, false},
                  PathStep{PathStepKind::Field, base, member, parent->root,
                           type != nullptr ? type : member->GetType(), false, depth});
}

Qorx::PathExpr PathTable::MakeDeref(Qorx::PathExpr base, IR::Type* pointee, bool flag) {
    const PathStep* parent = GetStep(base);
    if (parent == nullptr) {
        return {};
    }
    const std::uint32_t depth = parent->depth + 1;
    // The key holds the pointee type and the flag: the same base with different flags or pointees
    // gives distinct paths, and a null pointee is a valid key.
    return Intern(Key{base.GetWord(), pointee, PathStepKind::Deref, flag},
                  PathStep{PathStepKind::Deref, base, nullptr, parent->root, pointee, flag, depth});
}

const PathStep* PathTable::GetStep(Qorx::PathExpr path) const {
    const std::uint64_t word = path.GetWord();
    // Word 0 and words past the end have no step.
    if (word == 0 || word > steps_.size()) {
        return nullptr;
    }
    return &steps_[word - 1];
}

Qorx::PathExpr PathTable::GetParent(Qorx::PathExpr path) {
    const PathStep* step = GetStep(path);
    return step != nullptr ? step->parent : Qorx::PathExpr();
}

IR::Symbol* PathTable::GetField(Qorx::PathExpr path) {
    const PathStep* step = GetStep(path);
    return step != nullptr && step->kind == PathStepKind::Field ? step->symbol : nullptr;
}

IR::Type* PathTable::GetType(Qorx::PathExpr path) {
    const PathStep* step = GetStep(path);
    return step != nullptr ? step->type : nullptr;
}

IR::Symbol* PathTable::GetRoot(Qorx::PathExpr path) {
    const PathStep* step = GetStep(path);
    return step != nullptr ? step->root : nullptr;
}

bool PathTable::IsPrefixOf(Qorx::PathExpr prefix, Qorx::PathExpr path) {
    const PathStep* top = GetStep(prefix);
    const PathStep* step = GetStep(path);
    // A prefix can never be deeper than the path.
    if (top == nullptr || step == nullptr || step->depth < top->depth) {
        return false;
    }
    // Climbs parent links to the prefix's depth and then compares words; interning makes equal
    // paths share a word. For example, prefix a.f (depth 1) and path *(a.f) (depth 2) climb one
    // step to a.f.
    while (step->depth > top->depth) {
        path = step->parent;
        step = GetStep(path);
    }
    return path == prefix;
}

}  // namespace Qor::Host
