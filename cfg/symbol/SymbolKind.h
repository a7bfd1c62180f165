#pragma once

#include <cstdint>

namespace Qor::IR {

// Kind of a symbol. The numbers are part of the stored form.
enum class SymbolKind : std::uint32_t {
    Function = 0,
    TypeName = 1,
    GlobalVariable = 2,
    Field = 3,
    Member1 = 4,  // member symbol of the first further kind
    Member2 = 5,  // member symbol of the second further kind
    Parameter = 6,
    Return = 7,
    Local = 8,
    Temporary = 9,
};

constexpr std::uint32_t kSymbolKindCount = 10;

// Storage partition of a kind: global (0, 2), type (1, 3, 4, 5), local (6-9).
enum class SymbolPartition : std::uint32_t { Global = 0, Type = 1, Local = 2 };

constexpr SymbolPartition PartitionOf(SymbolKind k) {
    switch (k) {
        case SymbolKind::Function:
        case SymbolKind::GlobalVariable:
            return SymbolPartition::Global;
        case SymbolKind::TypeName:
        case SymbolKind::Field:
        case SymbolKind::Member1:
        case SymbolKind::Member2:
            return SymbolPartition::Type;
        default:
            return SymbolPartition::Local;
    }
}

enum class VirtualKind : std::uint32_t {
    None = 0,
    Virtual = 1,
    Override = 2,
    Pure = 3,
};

}  // namespace Qor::IR
