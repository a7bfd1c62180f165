/*
 * Stores the symbols of one partition; each instance is named after its partition and reaches
 * other managers through the lookup. When requesting, GetDependencies requests the symbol's type,
 * puts a context from the same partition into the dependency list, and sends contexts from other
 * partitions to their own managers. Records hold the kind, name, type id, context reference,
 * kind-specific fields, an extra number and annotation names. ReadObject reads the same layout in
 * the same order and rebuilds each symbol through the SymbolManager's factory and setter calls.
 */
#include "cfg/storage/SymbolStorageManager.h"

#include <string>

#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SymbolReference.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/Type.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

using IR::Symbol;
using IR::SymbolKind;

namespace {

[[noreturn]] void BadData() {
    throw Utility::IOException("Bad data");
}

}  // namespace

// Any partition value other than Global or Type gives "localsymbol".
const char* C_SymbolStorageManager::NameOf(IR::SymbolPartition partition) {
    switch (partition) {
        case IR::SymbolPartition::Global:
            return "globalsymbol";
        case IR::SymbolPartition::Type:
            return "typesymbol";
        case IR::SymbolPartition::Local:
            break;
    }
    return "localsymbol";
}

// Holds a reference on the symbol manager but none on the lookup, which must outlive this manager.
C_SymbolStorageManager::C_SymbolStorageManager(IR::SymbolManager* symbolManager,
                                               IR::SymbolPartition partition,
                                               StorageManagerLookup* lookup)
    : C_StandardStorageManager<Symbol>(NameOf(partition), kVersion),
      symbolManager_(symbolManager),
      partition_(partition),
      lookup_(lookup) {
    RUK_ASSERT(symbolManager_);
    RUK_ASSERT(lookup_);
    symbolManager_->AddRef();
}

C_SymbolStorageManager::~C_SymbolStorageManager() {
    symbolManager_->Release();
}

bool C_SymbolStorageManager::GetDependencies(Symbol* symbol, std::vector<Symbol*>& dependencies) {
    const IR::SymbolRecord& r = symbol->Record();
    // Every symbol requested here must belong to this manager's partition; otherwise it is an
    // internal error.
    if (static_cast<std::uint32_t>(r.kind) >= IR::kSymbolKindCount ||
        IR::PartitionOf(r.kind) != partition_) {
        RUK_FAIL("!\"Unknown symbol kind\"");
    }
    lookup_->GetTypeStorageManager()->Request(r.type);
    // A same-partition context goes into the dependency list, while a context from another
    // partition is requested from that partition's manager.
    if (r.context != nullptr) {
        if (static_cast<std::uint32_t>(r.context->GetKind()) < IR::kSymbolKindCount &&
            IR::PartitionOf(r.context->GetKind()) == partition_) {
            dependencies.push_back(r.context);
        } else {
            RequestSymbol(*lookup_, r.context);
        }
    }
    return false;
}

void C_SymbolStorageManager::WriteObject(Utility::BinaryWriter& writer, Symbol* symbol) {
    const IR::SymbolRecord& r = symbol->Record();
    // The kind comes first because the reader needs it to check the partition and choose which
    // fields follow.
    writer.WriteVarint(static_cast<std::uint32_t>(r.kind));
    writer.WriteText(r.name);
    writer.WriteVarint(lookup_->GetTypeStorageManager()->IdOf(r.type));
    // Passing true allows a context that is a type symbol, such as the class name symbol a field's
    // context is taken to be.
    WriteSymbolReference(writer, *lookup_, r.context, true);
    // Function records add two varints and two flags, Field records add three varints and a flag,
    // Member1 and Member2 add one varint, and other kinds add nothing. ReadObject must read
    // exactly this layout.
    switch (r.kind) {
        case SymbolKind::Function:
            writer.WriteVarint(static_cast<std::uint32_t>(r.virtualKind));
            writer.WriteVarint(r.functionKind);
            writer.WriteFlag(r.flagB);
            writer.WriteFlag(r.flagC);
            break;
        case SymbolKind::Field:
            writer.WriteVarint(r.memberValue);
            writer.WriteVarint(r.fieldValue2);
            writer.WriteVarint(r.fieldValue3);
            writer.WriteFlag(r.flagA);
            break;
        case SymbolKind::Member1:
        case SymbolKind::Member2:
            writer.WriteVarint(r.memberValue);
            break;
        default:
            break;
    }
    writer.WriteVarint(r.extraNumber);
    // A count of 0 keeps the record layout the same, so the reader sees no annotations.
    if (!storeAnnotations_) {
        writer.WriteVarint(0);
        return;
    }
    writer.WriteVarint(r.annotations.size());
    for (const IR::Annotation& annotation : r.annotations) {
        writer.WriteText(annotation.name);
    }
}

Symbol* C_SymbolStorageManager::ReadObject(Utility::BinaryReader& reader) {
    std::uint32_t kindValue = reader.ReadVarint32();
    // A kind outside this partition is "Bad data" when reading, whereas the same case is an
    // internal error when writing.
    if (kindValue >= IR::kSymbolKindCount ||
        IR::PartitionOf(static_cast<SymbolKind>(kindValue)) != partition_) {
        BadData();
    }
    auto kind = static_cast<SymbolKind>(kindValue);
    std::string name = reader.ReadText();
    // Id 0 gives a null type, and it is not rejected here.
    IR::Type* type = lookup_->GetTypeStorageManager()->ObjectOf(reader.ReadVarint());
    // Read before the kind-specific fields, matching the write order.
    Symbol* context = ReadSymbolReference(reader, *lookup_, true);
    IR::SymbolManager& sm = *symbolManager_;
    Symbol* symbol = nullptr;
    switch (kind) {
        case SymbolKind::Function: {
            // All of the function's fields are read from the stream before the symbol is made and
            // its setters are called.
            std::uint32_t virtualKind = reader.ReadVarint32();
            std::uint32_t functionKind = reader.ReadVarint32();
            bool flagB = reader.ReadFlag();
            bool flagC = reader.ReadFlag();
            symbol = sm.MakeFunction(name, type, context);
            sm.SetVirtualKind(symbol, static_cast<IR::VirtualKind>(virtualKind), nullptr);
            sm.SetFunctionKind(symbol, functionKind);
            sm.SetFlagB(symbol, flagB);
            sm.SetFlagC(symbol, flagC);
            break;
        }
        case SymbolKind::TypeName:
            symbol = sm.MakeTypeSymbol(name, type, context);
            break;
        case SymbolKind::Field: {
            std::uint64_t memberValue = reader.ReadVarint();
            std::uint64_t fieldValue2 = reader.ReadVarint();
            std::uint64_t fieldValue3 = reader.ReadVarint();
            bool flagA = reader.ReadFlag();
            // A field's context is the name symbol of the class declaring it.
            IR::Type* owner = context != nullptr ? context->GetType() : nullptr;
            symbol = sm.MakeField(owner, type, name, memberValue, fieldValue2, fieldValue3);
            sm.SetFlagA(symbol, flagA);
            break;
        }
        case SymbolKind::Member1:
        case SymbolKind::Member2:
            // The stored member value is read inline as the third argument.
            symbol = sm.MakeMember(kind, name, reader.ReadVarint());
            break;
        default:
            // Every kind without a case of its own, variables among them, is made through
            // MakeVariable with its kind.
            symbol = sm.MakeVariable(name, kind, type, context);
            break;
    }
    // Read after the kind-specific fields, matching the order WriteObject uses.
    sm.SetExtraNumber(symbol, reader.ReadVarint32());
    std::uint64_t annotations = reader.ReadVarint();
    // The annotation count goes to reader.CheckCount before the loop reads any names.
    reader.CheckCount(annotations);
    for (std::uint64_t i = 0; i < annotations; ++i) {
        sm.AddAnnotation(symbol, IR::Annotation{reader.ReadText()});
    }
    return symbol;
}

}  // namespace Qor::IO
