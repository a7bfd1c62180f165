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

// One interned type in the manager's hash set. The key's fixed-size fields
// are copied in, so most lookups compare without touching the type's record;
// names and parameter lists are compared through the record.
struct TypeEntry {
    std::size_t hash = 0;
    Type* type = nullptr;
    const Type* underlying = nullptr;
    const Type* returnType = nullptr;
    std::uint64_t size = 0;
    std::int64_t elementCount = 0;
    std::size_t parameterCount = 0;
    TypeKind kind = TypeKind::Unknown;
    std::uint8_t flags = 0;

    // `type` must be the record made from `key`.
    TypeEntry(const TypeKey& key, std::size_t keyHash, Type* made);
    bool Matches(const TypeKey& key, std::size_t keyHash) const;
};

// A key with its hash, computed once per lookup.
struct HashedTypeKey {
    const TypeKey& key;
    std::size_t hash;
};

struct TypeEntryHash {
    using is_transparent = void;
    std::size_t operator()(const TypeEntry& e) const { return e.hash; }
    std::size_t operator()(const HashedTypeKey& k) const { return k.hash; }
};

struct TypeEntryEqual {
    using is_transparent = void;
    bool operator()(const TypeEntry& a, const TypeEntry& b) const { return a.type == b.type; }
    bool operator()(const HashedTypeKey& k, const TypeEntry& e) const {
        return e.Matches(k.key, k.hash);
    }
    bool operator()(const TypeEntry& e, const HashedTypeKey& k) const {
        return e.Matches(k.key, k.hash);
    }
};

}  // namespace Qor::IR
