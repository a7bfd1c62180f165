#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "cfg/type/Type.h"

namespace Qor::IR {

// The structure a Make operation interns on: the fields that operation fills
// for its kind, all others zero. Views only; the record it is taken from must
// outlive it. Fields changed after creation (a class's size, body, qualifier
// and display name suffix, name symbols, derived display names) are not part
// of it, so a record's key never changes while it is interned.
struct TypeKey {
    TypeKind kind = TypeKind::Unknown;
    std::string_view name;
    std::uint64_t size = 0;
    const Type* underlying = nullptr;
    bool isUnsigned = false;
    bool isConst = false;
    bool isVolatile = false;
    bool aliasMark = false;
    std::int64_t elementCount = 0;
    const Type* returnType = nullptr;
    std::span<Type* const> parameterTypes;

    // Clears every field that the kind does not intern on.
    TypeKey& Normalize();
    bool operator==(const TypeKey& o) const;
    std::size_t Hash() const;

    static TypeKey Of(const TypeRecord& record);
};

// Transparent hash and equality for a set of interned Type* looked up by TypeKey.
struct TypeKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TypeKey& key) const { return key.Hash(); }
    std::size_t operator()(const Type* type) const { return TypeKey::Of(type->Record()).Hash(); }
};

struct TypeKeyEqual {
    using is_transparent = void;
    bool operator()(const Type* a, const Type* b) const {
        return a == b || TypeKey::Of(a->Record()) == TypeKey::Of(b->Record());
    }
    bool operator()(const TypeKey& a, const Type* b) const { return a == TypeKey::Of(b->Record()); }
    bool operator()(const Type* a, const TypeKey& b) const { return TypeKey::Of(a->Record()) == b; }
};

}  // namespace Qor::IR
