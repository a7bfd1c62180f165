#pragma once

#include <cstdint>

#include "qorx/QorxApi.h"

namespace Qor::IR {
class Symbol;
class Type;
}  // namespace Qor::IR

namespace Qor::Qorx {

// The host's name for an access path: a root symbol followed by field and
// dereference steps. One word; 0 is the empty (invalid) path. Paths are
// interned by the host, so two paths are the same path exactly when their
// words are equal.
//
// The inline members work on the word alone. The others ask the host's path
// model (see PathModel.h); without one installed they answer "empty"/null.
class QORX_API PathExpr {
public:
    constexpr PathExpr() noexcept = default;
    constexpr explicit PathExpr(std::uint64_t word) noexcept : word_(word) {}
    // The path of the variable `symbol` itself.
    explicit PathExpr(const IR::Symbol* symbol);

    constexpr PathExpr(const PathExpr&) noexcept = default;
    constexpr PathExpr& operator=(const PathExpr&) noexcept = default;

    constexpr bool operator==(const PathExpr& other) const noexcept { return word_ == other.word_; }
    constexpr bool operator!=(const PathExpr& other) const noexcept { return word_ != other.word_; }
    // Unsigned order of the words; any total order will do for ordered containers.
    constexpr bool operator<(const PathExpr& other) const noexcept { return word_ < other.word_; }
    constexpr bool IsValid() const noexcept { return word_ != 0; }
    constexpr std::uint64_t GetWord() const noexcept { return word_; }

    // The path of the object this path points to, `pointee` being its type.
    // `flag` is passed to the host's model unchanged.
    PathExpr Deref(IR::Type* pointee, bool flag) const;
    // The path one step shorter; empty after the root.
    PathExpr GetParent() const;
    // The type of the path's object, or null.
    IR::Type* Type() const;
    // The root symbol, or null for the empty path.
    IR::Symbol* Root() const;
    // Whether this path is `other` or a leading part of it.
    bool IsPrefixOf(const PathExpr& other) const;
    // The field the last step selects; null for a root, a dereference or the
    // empty path.
    IR::Symbol* Field() const;

private:
    std::uint64_t word_ = 0;
};

static_assert(sizeof(PathExpr) == 8);

}  // namespace Qor::Qorx
