/*
 * Builds, compares and hashes the interning keys for types, and the compact set entries that store
 * them. A Make operation fills a TypeKey and calls Normalize, so only the fields its kind interns
 * on stay set; Of takes the same key from an existing record. Hash and operator== cover every key
 * field. TypeEntry copies the hash and the fixed-size fields at insertion, so Matches rejects most
 * candidates before it reads the entry's record for the name and parameter list.
 */
#include "cfg/type/TypeKey.h"

#include <algorithm>

namespace Qor::IR {

// Each case lists the fields its kind is identified by, and every other field is reset below. For
// example, a Pointer key keeps pointee and size, so a stray name or element count cannot split one
// pointer type into two. Array keeps no size because the manager derives it from the element size
// times the count.
TypeKey& TypeKey::Normalize() {
    bool keepName = false, keepSize = false, keepUnderlying = false, keepUnsigned = false;
    bool keepFlags = false, keepMark = false, keepCount = false, keepSignature = false;
    switch (kind) {
        case TypeKind::Unknown:
        case TypeKind::Void:
        case TypeKind::Bool:
        case TypeKind::Char:
        case TypeKind::Int:
        case TypeKind::Float:
            keepName = keepSize = keepUnsigned = true;
            break;
        case TypeKind::Pointer:
        case TypeKind::Reference:
            keepUnderlying = keepSize = true;
            break;
        case TypeKind::Function:
        case TypeKind::Method:
            keepSignature = true;
            break;
        case TypeKind::Class:
        case TypeKind::Struct:
        case TypeKind::Union:
        case TypeKind::Interface:
            keepName = true;
            break;
        case TypeKind::Enum:
            keepName = keepUnderlying = true;
            break;
        case TypeKind::Array:
            keepUnderlying = keepCount = true;
            break;
        case TypeKind::PointerToDataMember:
        case TypeKind::PointerToMemberFunction:
            keepSize = true;
            break;
        case TypeKind::Modifier:
            keepUnderlying = keepFlags = true;
            break;
        case TypeKind::Alias:
            keepName = keepUnderlying = keepMark = true;
            break;
    }
    if (!keepName) {
        name = {};
    }
    if (!keepSize) {
        size = 0;
    }
    if (!keepUnderlying) {
        underlying = nullptr;
    }
    if (!keepUnsigned) {
        isUnsigned = false;
    }
    if (!keepFlags) {
        isConst = isVolatile = false;
    }
    if (!keepMark) {
        aliasMark = false;
    }
    if (!keepCount) {
        elementCount = 0;
    }
    if (!keepSignature) {
        returnType = nullptr;
        parameterTypes = {};
    }
    return *this;
}

// The four-iterator std::equal also compares lengths, so keys with parameter lists of different
// lengths are unequal.
bool TypeKey::operator==(const TypeKey& o) const {
    return kind == o.kind && name == o.name && size == o.size && underlying == o.underlying &&
           isUnsigned == o.isUnsigned && isConst == o.isConst && isVolatile == o.isVolatile &&
           aliasMark == o.aliasMark && elementCount == o.elementCount &&
           returnType == o.returnType &&
           std::equal(parameterTypes.begin(), parameterTypes.end(), o.parameterTypes.begin(),
                      o.parameterTypes.end());
}

namespace {

// Folds v into h together with shifted copies of h itself, so the result depends on the order in
// which fields are mixed.
inline void Mix(std::size_t& h, std::size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

}  // namespace

std::size_t TypeKey::Hash() const {
    std::size_t h = static_cast<std::size_t>(kind);
    Mix(h, std::hash<std::string_view>{}(name));
    Mix(h, std::hash<std::uint64_t>{}(size));
    Mix(h, std::hash<const void*>{}(underlying));
    // The four flags are mixed as one value with bits 1, 2, 4 and 8, the same layout FlagsOf
    // stores in a TypeEntry.
    Mix(h, (isUnsigned ? 1u : 0u) | (isConst ? 2u : 0u) | (isVolatile ? 4u : 0u) |
               (aliasMark ? 8u : 0u));
    Mix(h, std::hash<std::int64_t>{}(elementCount));
    Mix(h, std::hash<const void*>{}(returnType));
    for (const Type* p : parameterTypes) {
        Mix(h, std::hash<const void*>{}(p));
    }
    return h;
}

// Takes only the base name, so a class whose display name later gained a qualifier suffix still
// yields the key it was interned under.
TypeKey TypeKey::Of(const TypeRecord& r) {
    TypeKey key;
    key.kind = r.kind;
    key.name = std::string_view(r.displayName).substr(0, r.baseNameLength);
    key.size = r.size;
    key.underlying = r.underlying;
    key.isUnsigned = r.isUnsigned;
    key.isConst = r.isConst;
    key.isVolatile = r.isVolatile;
    key.aliasMark = r.aliasMark;
    key.elementCount = r.elementCount;
    key.returnType = r.returnType;
    key.parameterTypes = r.parameterTypes;
    return key.Normalize();
}

namespace {

std::uint8_t FlagsOf(const TypeKey& k) {
    return static_cast<std::uint8_t>((k.isUnsigned ? 1 : 0) | (k.isConst ? 2 : 0) |
                                     (k.isVolatile ? 4 : 0) | (k.aliasMark ? 8 : 0));
}

}  // namespace

TypeEntry::TypeEntry(const TypeKey& key, std::size_t keyHash, Type* made)
    : hash(keyHash),
      type(made),
      underlying(key.underlying),
      returnType(key.returnType),
      size(key.size),
      elementCount(key.elementCount),
      parameterCount(key.parameterTypes.size()),
      kind(key.kind),
      flags(FlagsOf(key)) {}

// The stored hash is the quickest reject, and the other fixed-size fields follow. Only then are
// the name and parameters read through the type's record.
bool TypeEntry::Matches(const TypeKey& key, std::size_t keyHash) const {
    if (hash != keyHash || kind != key.kind || underlying != key.underlying ||
        returnType != key.returnType || size != key.size || elementCount != key.elementCount ||
        parameterCount != key.parameterTypes.size() || flags != FlagsOf(key)) {
        return false;
    }
    // These are the kinds whose Normalize keeps the name. Other kinds have an empty key name while
    // their record holds a debug-form display name, so comparing the two would reject a real
    // match.
    bool named = kind <= TypeKind::Float || IsCsuKind(kind) || kind == TypeKind::Enum ||
                 kind == TypeKind::Alias;
    if (named && type->GetBaseName() != key.name) {
        return false;
    }
    // The counts already match, so an element-wise comparison of equal-length lists decides the
    // rest.
    if (parameterCount != 0) {
        const std::vector<Type*>& params = type->Record().parameterTypes;
        return std::equal(params.begin(), params.end(), key.parameterTypes.begin(),
                          key.parameterTypes.end());
    }
    return true;
}

}  // namespace Qor::IR
