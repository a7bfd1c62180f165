#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qorx/PathExpr.h"
#include "qorx/PathModel.h"

namespace Qor::IR {
class Symbol;
class Type;
}  // namespace Qor::IR

namespace Qor::Host {

// The steps an access path is made of.
enum class PathStepKind : std::uint8_t { Root, Field, Deref };

// One interned path: its last step on top of `parent` (empty for a root).
struct PathStep {
    PathStepKind kind = PathStepKind::Root;
    Qorx::PathExpr parent;
    // Root: the variable; Field: the field.
    IR::Symbol* symbol = nullptr;
    // The variable the path starts from.
    IR::Symbol* root = nullptr;
    // The type of the path's object: the variable's or field's type, or the
    // pointee type given to Deref.
    IR::Type* type = nullptr;
    bool flag = false;
    // Steps from the root (0 for a root).
    std::uint32_t depth = 0;
};

// Interned access paths for the analysis of one function (or more): a root
// symbol followed by field and dereference steps. The same steps give the same
// PathExpr, so paths compare by their words. Words are 1-based indexes into
// the table; a word the table did not make answers like the empty path.
//
// Implements the PathModel behind the PathExpr operations (see
// PathTableScope). Not thread-safe: one table serves one thread. Paths are
// valid while the table lives; the symbols and types they name must outlive
// the table's use.
class PathTable final : public Qorx::PathModel {
public:
    PathTable() = default;
    PathTable(const PathTable&) = delete;
    PathTable& operator=(const PathTable&) = delete;
    ~PathTable() = default;

    // The path of the variable itself; empty for a null symbol.
    Qorx::PathExpr MakeRoot(const IR::Symbol* symbol);
    // `base`.field; empty when base is empty or the field is null. A field step
    // is known by its field: the type is `type`, or the field's own type when
    // `type` is null, as given when the path was first made.
    Qorx::PathExpr MakeField(Qorx::PathExpr base, const IR::Symbol* field,
                             IR::Type* type = nullptr);
    // The object `base` points to, of type `pointee` (may be null); empty when
    // base is empty.
    Qorx::PathExpr MakeDeref(Qorx::PathExpr base, IR::Type* pointee, bool flag);

    // The step a path ends in, or null for the empty path or a foreign word.
    const PathStep* GetStep(Qorx::PathExpr path) const;
    std::size_t GetPathCount() const { return steps_.size(); }

    // PathModel.
    Qorx::PathExpr MakePath(const IR::Symbol* symbol) override { return MakeRoot(symbol); }
    Qorx::PathExpr Deref(Qorx::PathExpr path, IR::Type* pointee, bool flag) override {
        return MakeDeref(path, pointee, flag);
    }
    Qorx::PathExpr GetParent(Qorx::PathExpr path) override;
    IR::Symbol* GetField(Qorx::PathExpr path) override;
    IR::Type* GetType(Qorx::PathExpr path) override;
    IR::Symbol* GetRoot(Qorx::PathExpr path) override;
    // Whether `path` is `prefix` or reaches it by dropping steps.
    bool IsPrefixOf(Qorx::PathExpr prefix, Qorx::PathExpr path) override;

private:
    struct Key {
        std::uint64_t parent;
        const void* item;
        PathStepKind kind;
        bool flag;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    Qorx::PathExpr Intern(const Key& key, const PathStep& step);

    std::vector<PathStep> steps_;
    std::unordered_map<Key, std::uint64_t, KeyHash> index_;
};

}  // namespace Qor::Host
