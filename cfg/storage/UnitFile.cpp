/*
 * Writes and reads a unit by building one storage manager for each kind of managed object and
 * registering them all in a directory that fixes their section order from declared dependencies.
 * Writing checks that every graph shares the unit's managers, begins writing on every storage
 * manager and requests the graphs. The graphs' dependencies then pull in the types, symbols,
 * expressions and other data they need, and the header and all sections follow in directory order.
 * Reading maps the stored names and versions to managers, checks the set, and reads and completes
 * the sections in stored order. A Phase object ends the write or read phase on every manager
 * whether or not an exception is thrown.
 */
#include "cfg/storage/UnitFile.h"

#include <algorithm>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/persist/FileBinaryReader.h"
#include "cfg/persist/FileBinaryWriter.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/CfgStorageManager.h"
#include "cfg/storage/ExpressionStorageManager.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/LocationStorageManager.h"
#include "cfg/storage/StorageManagerDirectory.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SuppressionStorageManager.h"
#include "cfg/storage/SymbolStorageManager.h"
#include "cfg/storage/TypeStorageManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

namespace {

using Utility::RefPtr;

// Both tag and format must match exactly on reading; a different format number is Bad data.
constexpr std::string_view kUnitTag = "SentrelUnit";
constexpr std::uint64_t kUnitFormat = 1;

// The storage managers of one unit over the managers of a graph manager,
// registered with a directory that orders their sections.
class UnitStorage {
public:
    // Order matters here: lookup_ gets its type, symbol, suppression, location and type-manager
    // entries before the expression and graph storage managers that use it are built. The
    // expression and graph storage managers are then added as sources of extra data.
    explicit UnitStorage(IR::CfgManager* manager) {
        IR::ExpressionManager* expressions = manager->GetExpressionManager();
        IR::TypeManager* types = manager->GetTypeManager();
        type_ = Adopt(new C_TypeStorageManager(types, &lookup_));
        typeSymbols_ = Adopt(new C_SymbolStorageManager(types->GetSymbolManager(),
                                                        IR::SymbolPartition::Type, &lookup_));
        globalSymbols_ = Adopt(new C_SymbolStorageManager(expressions->GetGlobalSymbolManager(),
                                                          IR::SymbolPartition::Global, &lookup_));
        localSymbols_ = Adopt(new C_SymbolStorageManager(expressions->GetLocalSymbolManager(),
                                                         IR::SymbolPartition::Local, &lookup_));
        suppressions_ = Adopt(new C_SuppressionStorageManager(manager->GetSuppressionManager()));
        locations_ = Adopt(new C_LocationStorageManager(manager->GetLocationManager()));
        lookup_.typeStorageManager_ = type_.get();
        lookup_.typeSymbolStorageManager_ = typeSymbols_.get();
        lookup_.globalSymbolStorageManager_ = globalSymbols_.get();
        lookup_.localSymbolStorageManager_ = localSymbols_.get();
        lookup_.suppressionStorageManager_ = suppressions_.get();
        lookup_.locationStorageManager_ = locations_.get();
        lookup_.typeManager_ = types;
        extras_ = RefPtr<C_ExtraDataStorageManager>::Adopt(new C_ExtraDataStorageManager());
        lookup_.extraDataStorageManager_ = extras_.get();
        auto* expressionStorage = new C_ExpressionStorageManager(expressions, &lookup_);
        expressions_ = Adopt(expressionStorage);
        lookup_.expressionStorageManager_ = expressions_.get();
        graphs_ = RefPtr<C_CfgStorageManager>::Adopt(new C_CfgStorageManager(manager, &lookup_));
        extras_->AddSource(expressionStorage);
        extras_->AddSource(graphs_.get());

        // Nine managers are added; the directory's order, shaped by the Depends calls below, is
        // the section order.
        directory_ = RefPtr<StorageManagerDirectory>::Adopt(CreateStorageManagerDirectory());
        for (StorageManager* sm : {type_.get(), typeSymbols_.get(), globalSymbols_.get(),
                                   localSymbols_.get(), expressions_.get(), suppressions_.get(),
                                   locations_.get(), static_cast<StorageManager*>(graphs_.get()),
                                   static_cast<StorageManager*>(extras_.get())}) {
            directory_->Add(sm);
        }
        // Each dependency is recorded by section name and version, so the directory can match them
        // against a stored header.
        Depends(typeSymbols_, {type_});
        Depends(globalSymbols_, {type_, typeSymbols_});
        Depends(localSymbols_, {type_, typeSymbols_, globalSymbols_});
        // The extra data comes before the sections that read their entries.
        Depends(expressions_, {type_, typeSymbols_, globalSymbols_, localSymbols_, Extras()});
        Depends(graphs_, {expressions_, suppressions_, locations_, type_, typeSymbols_,
                          globalSymbols_, localSymbols_, Extras()});
    }

    StorageManagerDirectory& Directory() { return *directory_; }
    C_CfgStorageManager& Graphs() { return *graphs_; }
    // Returned as a shared reference so it can sit in the RefPtr<StorageManager> lists passed to
    // Depends.
    RefPtr<StorageManager> Extras() const { return RefPtr<StorageManager>::Share(extras_.get()); }

private:
    template <typename M>
    static RefPtr<StorageManager> Adopt(M* manager) {
        return RefPtr<StorageManager>::Adopt(manager);
    }
    template <typename From>
    void Depends(const RefPtr<From>& from, std::initializer_list<RefPtr<StorageManager>> to) {
        for (const RefPtr<StorageManager>& t : to) {
            directory_->AddDependency(from->GetName(), from->GetVersion(), t->GetName(),
                                      t->GetVersion());
        }
    }

    // Declared first, so it is destroyed after the storage-manager references below are released;
    // the managers hold its address.
    StorageManagerLookup lookup_;
    RefPtr<StorageManager> type_, typeSymbols_, globalSymbols_, localSymbols_, suppressions_,
        locations_, expressions_;
    RefPtr<C_CfgStorageManager> graphs_;
    RefPtr<C_ExtraDataStorageManager> extras_;
    RefPtr<StorageManagerDirectory> directory_;
};

// Calls `end` on every manager of the directory when leaving the scope.
class Phase {
public:
    // Holds a pointer to the StorageManager member to call, so one class serves both EndWrite and
    // EndRead.
    Phase(StorageManagerDirectory& directory, void (StorageManager::*end)())
        : directory_(directory), end_(end) {}
    ~Phase() {
        for (std::size_t i = 0; i < directory_.GetCount(); ++i) {
            (directory_.GetAt(i)->*end_)();
        }
    }

private:
    StorageManagerDirectory& directory_;
    void (StorageManager::*end_)();
};

}  // namespace

void WriteUnit(Utility::BinaryWriter& writer, IR::CfgManager* manager,
               std::span<IR::Cfg* const> graphs) {
    RUK_ASSERT(manager);
    for (const IR::Cfg* cfg : graphs) {
        RUK_ASSERT(cfg);
        // All four managers must be identical to the unit's, because only the unit's managers are
        // stored.
        if (cfg->GetExpressionManager() != manager->GetExpressionManager() ||
            cfg->GetTypeManager() != manager->GetTypeManager() ||
            cfg->GetSuppressionManager() != manager->GetSuppressionManager() ||
            cfg->GetLocationManager() != manager->GetLocationManager()) {
            RUK_FAIL("!\"Graphs of a unit must share their managers\"");
        }
    }
    UnitStorage storage(manager);
    StorageManagerDirectory& directory = storage.Directory();
    const std::size_t count = directory.GetCount();
    for (std::size_t i = 0; i < count; ++i) {
        directory.GetAt(i)->BeginWrite();
    }
    // Created only after every BeginWrite has returned, so EndWrite runs on every manager when the
    // function leaves, including by an exception.
    Phase ending(directory, &StorageManager::EndWrite);
    for (IR::Cfg* cfg : graphs) {
        // Requesting a graph pulls in what it refers to; RequestDeferredDependencies then resolves
        // the requests queued along the way, such as class bodies, before anything is written.
        storage.Graphs().Request(cfg);
    }
    RequestDeferredDependencies(directory);
    writer.WriteTag(kUnitTag);
    writer.WriteVarint(kUnitFormat);
    // With the nine managers above, the header lists nine name and version pairs before the first
    // section.
    writer.WriteVarint(count);
    for (std::size_t i = 0; i < count; ++i) {
        writer.WriteText(directory.GetAt(i)->GetName());
        writer.WriteVarint(directory.GetVersionAt(i));
    }
    for (std::size_t i = 0; i < count; ++i) {
        directory.GetAt(i)->WriteSection(writer);
    }
}

std::vector<std::uint8_t> WriteUnitToMemory(IR::CfgManager* manager,
                                            std::span<IR::Cfg* const> graphs) {
    Utility::MemoryBinaryWriter writer;
    WriteUnit(writer, manager, graphs);
    return writer.ToVector();
}

void WriteUnitToFile(const std::string& path, IR::CfgManager* manager,
                     std::span<IR::Cfg* const> graphs) {
    Utility::FileBinaryWriter writer(path);
    WriteUnit(writer, manager, graphs);
    // Flushed explicitly so buffered bytes reach the file before the writer goes out of scope.
    writer.Flush();
}

LoadedUnit ReadUnit(Utility::BinaryReader& reader) {
    LoadedUnit unit;
    // A fresh CfgManager is built, so read objects never mix with existing ones.
    unit.manager = RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    UnitStorage storage(unit.manager.get());
    StorageManagerDirectory& directory = storage.Directory();

    reader.ExpectTag(kUnitTag);
    if (reader.ReadVarint() != kUnitFormat) {
        throw Utility::IOException("Bad data");
    }
    const std::size_t count = directory.GetCount();
    std::uint64_t stored = reader.ReadVarint();
    // More stored sections than managers cannot be mapped one to one and is an internal failure.
    if (stored > count) {
        RUK_FAIL("Persisted Id invalid for this set of managers");
    }
    std::vector<std::uint64_t> ids;
    for (std::uint64_t i = 0; i < stored; ++i) {
        std::string name = reader.ReadText();
        std::uint32_t version = reader.ReadVarint32();
        StorageManager* sm = directory.Find(name, version);
        // A name and version no manager knows gets the index `count`, which is past every manager;
        // CheckIds then judges the whole list.
        ids.push_back(sm != nullptr ? directory.GetIndex(sm) : count);
    }
    // The extra data is optional: a file without it reads with defaults.
    const std::uint64_t extras = directory.GetIndex(storage.Extras().get());
    // When the extra data section is absent, its index is added only for the check, so
    // dependencies on it are satisfied; it is not read.
    if (std::find(ids.begin(), ids.end(), extras) == ids.end()) {
        std::vector<std::uint64_t> all = ids;
        all.push_back(extras);
        directory.CheckIds(all);
    } else {
        directory.CheckIds(ids);
    }

    for (std::size_t i = 0; i < count; ++i) {
        directory.GetAt(i)->BeginRead();
    }
    Phase ending(directory, &StorageManager::EndRead);
    // Only stored sections are read, in stored order; an unstored manager just begins and ends its
    // read phase.
    for (std::uint64_t id : ids) {
        directory.GetAt(id)->ReadSection(reader);
    }
    for (std::uint64_t id : ids) {
        // Completed only after every section has been read, since a later section may be needed to
        // finish an earlier one.
        directory.GetAt(id)->CompleteRead();
    }
    // Leftover bytes are rejected only when the reader knows its size.
    if (reader.GetRemaining() != 0 &&
        reader.GetRemaining() != Utility::BinaryReader::kUnknownSize) {
        throw Utility::IOException("Bad data");  // bytes after the last section
    }
    C_CfgStorageManager& graphs = storage.Graphs();
    // Graph ids start at 1, so ids 1 to GetReadCount cover every graph read, in written order.
    for (std::size_t id = 1; id <= graphs.GetReadCount(); ++id) {
        unit.graphs.push_back(RefPtr<IR::Cfg>::Share(graphs.ObjectOf(id)));
    }
    return unit;
}

LoadedUnit ReadUnitFromMemory(const void* data, std::size_t size) {
    Utility::MemoryBinaryReader reader(data, size);
    return ReadUnit(reader);
}

LoadedUnit ReadUnitFromFile(const std::string& path) {
    Utility::FileBinaryReader reader(path);
    // A known size means a regular file, which is read directly.
    if (reader.GetRemaining() != Utility::BinaryReader::kUnknownSize) {
        return ReadUnit(reader);
    }
    // Not a regular file: take what it holds, then read with a known size.
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[64 * 1024];
    // Reads in 64 KiB pieces until ReadBytes returns 0, then reads from memory so the size is
    // known.
    while (std::size_t got = reader.ReadBytes(piece, sizeof piece)) {
        bytes.insert(bytes.end(), piece, piece + got);
    }
    return ReadUnitFromMemory(bytes.data(), bytes.size());
}

}  // namespace Qor::IO
