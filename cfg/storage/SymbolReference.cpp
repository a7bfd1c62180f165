/*
 * Encodes a symbol reference as a tag byte naming the symbol's partition, followed by the id from
 * that partition's storage manager, and decodes it back. RequestSymbol sends a symbol to its
 * partition's manager during the request phase. Every path validates the kind against
 * kSymbolKindCount before calling PartitionOf, and writing type symbols is allowed only when the
 * caller permits it.
 */
#include "cfg/storage/SymbolReference.h"

#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/symbol/Symbol.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

namespace {

IR::SymbolPartition PartitionOfKnownKind(const IR::Symbol* symbol) {
    // Guards PartitionOf against kinds beyond the known count.
    if (static_cast<std::uint32_t>(symbol->GetKind()) >= IR::kSymbolKindCount) {
        RUK_FAIL("!\"Unknown symbol kind\"");
    }
    return IR::PartitionOf(symbol->GetKind());
}

}  // namespace

void RequestSymbol(const StorageManagerLookup& lookup, IR::Symbol* symbol) {
    if (symbol == nullptr) {
        return;
    }
    lookup.GetSymbolStorageManager(PartitionOfKnownKind(symbol))->Request(symbol);
}

void WriteSymbolReference(Utility::BinaryWriter& writer, const StorageManagerLookup& lookup,
                          const IR::Symbol* symbol, bool allowTypeSymbols) {
    if (symbol == nullptr) {
        writer.WriteByte(static_cast<std::uint8_t>(SymbolTag::None));
        return;
    }
    IR::SymbolPartition partition = PartitionOfKnownKind(symbol);
    // Partitions other than Local and Global map to TypeSymbol.
    SymbolTag tag = partition == IR::SymbolPartition::Local    ? SymbolTag::Local
                    : partition == IR::SymbolPartition::Global ? SymbolTag::Global
                                                               : SymbolTag::TypeSymbol;
    // A disallowed type symbol is an internal error when writing, while the matching tag found
    // when reading is "Bad data".
    if (tag == SymbolTag::TypeSymbol && !allowTypeSymbols) {
        RUK_FAIL("!\"Unknown symbol kind\"");
    }
    writer.WriteByte(static_cast<std::uint8_t>(tag));
    writer.WriteVarint(lookup.GetSymbolStorageManager(partition)->IdOf(symbol));
}

IR::Symbol* ReadSymbolReference(Utility::BinaryReader& reader, const StorageManagerLookup& lookup,
                                bool allowTypeSymbols) {
    // Given a value only so every path initializes it; each non-returning case sets it.
    IR::SymbolPartition partition = IR::SymbolPartition::Local;
    switch (static_cast<SymbolTag>(reader.ReadByte())) {
        case SymbolTag::None:
            return nullptr;
        case SymbolTag::Local:
            partition = IR::SymbolPartition::Local;
            break;
        case SymbolTag::Global:
            partition = IR::SymbolPartition::Global;
            break;
        case SymbolTag::TypeSymbol:
            if (!allowTypeSymbols) {
                throw Utility::IOException("Bad data");
            }
            partition = IR::SymbolPartition::Type;
            break;
        default:
            throw Utility::IOException("Bad data");
    }
    // Tag None has already returned without reading an id. Id 0 makes ObjectOf return null, which
    // is rejected just below.
    IR::Symbol* symbol = lookup.GetSymbolStorageManager(partition)->ObjectOf(reader.ReadVarint());
    if (symbol == nullptr) {
        throw Utility::IOException("Bad data");
    }
    return symbol;
}

}  // namespace Qor::IO
