#pragma once

#include <cstdint>

namespace Qor::Utility {
class BinaryReader;
class BinaryWriter;
}  // namespace Qor::Utility

namespace Qor::IR {
class Symbol;
}

namespace Qor::IO {

class StorageManagerLookup;

// A stored reference to a symbol: one tag byte naming the symbol's storage
// manager, then the symbol's id from that manager (nothing after tag 0).
enum class SymbolTag : std::uint8_t {
    None = 0,
    Local = 1,       // kinds 6-9
    Global = 2,      // kinds 0 and 2
    TypeSymbol = 3,  // kinds 1, 3, 4 and 5; only where type symbols may appear
};

// Requests `symbol` (null is ignored) from the storage manager of its
// partition. A kind of 10 or more is the internal error !"Unknown symbol kind".
void RequestSymbol(const StorageManagerLookup& lookup, IR::Symbol* symbol);

// Writes the reference. A kind outside the allowed tags is the internal
// error !"Unknown symbol kind".
void WriteSymbolReference(Utility::BinaryWriter& writer, const StorageManagerLookup& lookup,
                          const IR::Symbol* symbol, bool allowTypeSymbols);

// Reads a reference. An unknown or disallowed tag, or a non-null tag with id
// 0, raises IOException "Bad data"; an id beyond the symbols read is the
// internal error "id == 0".
IR::Symbol* ReadSymbolReference(Utility::BinaryReader& reader, const StorageManagerLookup& lookup,
                                bool allowTypeSymbols);

}  // namespace Qor::IO
