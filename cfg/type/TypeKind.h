#pragma once

#include <cstdint>

namespace Qor::IR {

// Kind of a type record. The numbers are part of the stored form.
enum class TypeKind : std::uint32_t {
    Unknown = 0,
    Void = 1,
    Bool = 2,
    Char = 3,
    Int = 4,
    Float = 5,
    Pointer = 6,
    Reference = 7,
    Function = 8,
    Method = 9,
    Class = 10,
    Struct = 11,
    Union = 12,
    Interface = 13,
    Enum = 14,
    Array = 15,
    PointerToDataMember = 16,
    PointerToMemberFunction = 17,
    Modifier = 18,
    Alias = 19,
};

constexpr std::uint32_t kLastTypeKind = 19;

constexpr bool IsCsuKind(TypeKind k) {
    return k >= TypeKind::Class && k <= TypeKind::Interface;
}

}  // namespace Qor::IR
