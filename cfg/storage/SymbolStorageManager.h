#pragma once

#include "cfg/storage/StandardStorageManager.h"
#include "cfg/symbol/Symbol.h"

namespace Qor::IR {
class SymbolManager;
}

namespace Qor::IO {

class StorageManagerLookup;

// Stores the symbols of one storage partition (sections "typesymbol",
// "globalsymbol" and "localsymbol"). Reading interns every symbol through
// the symbol manager, so a read symbol is the manager's Symbol*.
//
// Record: kind (varint); name (text); type (id from the type storage
// manager); context (tagged symbol reference); then by kind: function
// virtual kind, function kind, flag B, flag C; field member value, field
// values 2 and 3, flag A; members (kinds 4 and 5) member value; then the
// extra number and the annotations (count, then each name), or count 0 when
// annotations are not stored. The display name follows from the name and is
// not stored; neither are the extra word, the override target and the text
// property. A context in the same partition is written before the symbol.
//
// Errors: a symbol of another partition, or of a kind of 10 or more, is the
// internal error !"Unknown symbol kind" when written; when read, a kind
// outside the partition raises IOException "Bad data".
class C_SymbolStorageManager final : public C_StandardStorageManager<IR::Symbol> {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Takes a reference on the symbol manager; `lookup` must outlive this manager.
    C_SymbolStorageManager(IR::SymbolManager* symbolManager, IR::SymbolPartition partition,
                           StorageManagerLookup* lookup);

    static const char* NameOf(IR::SymbolPartition partition);
    void SetStoreAnnotations(bool on) { storeAnnotations_ = on; }

protected:
    ~C_SymbolStorageManager() override;

    bool GetDependencies(IR::Symbol* symbol, std::vector<IR::Symbol*>& dependencies) override;
    void WriteObject(Utility::BinaryWriter& writer, IR::Symbol* symbol) override;
    IR::Symbol* ReadObject(Utility::BinaryReader& reader) override;
    std::uint32_t OrdinalOf(const IR::Symbol* symbol) const override {
        return symbol->GetOrdinal();
    }

private:
    IR::SymbolManager* symbolManager_;
    IR::SymbolPartition partition_;
    StorageManagerLookup* lookup_;
    bool storeAnnotations_ = true;
};

}  // namespace Qor::IO
