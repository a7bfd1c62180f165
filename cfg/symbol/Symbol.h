#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/symbol/Annotation.h"
#include "cfg/symbol/SymbolKind.h"
#include "utility/CheckedSpan.h"

namespace Qor::IR {

class Type;
class Symbol;
class SymbolManager;

// The record behind a Symbol handle. Written only by symbol managers and the
// readers of stored symbols. The names are views into storage the symbol's
// manager owns.
struct SymbolRecord {
    SymbolKind kind = SymbolKind::Function;
    bool hasName = false;
    bool hasDisplayName = false;
    std::string_view name;         // as given, one trailing NUL dropped; the lookup key
    std::string_view displayName;  // derived from name by the display-name rules
    Type* type = nullptr;
    // Given at creation (locals: the enclosing function; fields: the name symbol of
    // the class declaring them).
    Symbol* context = nullptr;
    std::uint64_t extraWord = 0;  // not stored
    std::uint32_t extraNumber = 0;
    std::vector<Annotation> annotations;
    SymbolManager* owner = nullptr;  // never null; not stored
    std::uint64_t memberValue = 0;   // fields and members (kinds 3 to 5)
    bool flagA = false;              // fields
    std::uint64_t fieldValue2 = 0;
    std::uint64_t fieldValue3 = 0;
    std::uint32_t functionKind = 0;  // 2 constructor, 3 not scanned by the type checker
    VirtualKind virtualKind = VirtualKind::None;
    Symbol* overrideTarget = nullptr;  // only with VirtualKind::Override; not stored
    bool flagB = false;
    bool flagC = false;
    std::string textProperty;
};

// Something the analysed program declares. Symbols are interned by their
// manager (same arguments, same Symbol*) and live as long as it.
class Symbol {
public:
    // The record is held in the handle itself; managers make symbols in blocks.
    explicit Symbol(SymbolRecord record) : record_(std::move(record)) {}
    explicit Symbol(std::unique_ptr<SymbolRecord> record) : record_(std::move(*record)) {}
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    SymbolKind GetKind() const { return record_.kind; }
    Type* GetType() const { return record_.type; }
    std::string_view GetName() const { return record_.name; }
    std::string_view GetDisplayName() const { return record_.displayName; }
    Symbol* GetContext() const { return record_.context; }
    bool IsFunction() const { return record_.kind == SymbolKind::Function; }
    bool IsTypeName() const { return record_.kind == SymbolKind::TypeName; }
    bool IsGlobalVariable() const { return record_.kind == SymbolKind::GlobalVariable; }
    bool IsField() const { return record_.kind == SymbolKind::Field; }
    bool IsParameter() const { return record_.kind == SymbolKind::Parameter; }
    bool IsReturn() const { return record_.kind == SymbolKind::Return; }
    bool IsLocal() const { return record_.kind == SymbolKind::Local; }
    bool IsTemporary() const { return record_.kind == SymbolKind::Temporary; }
    std::uint32_t GetFunctionKind() const { return record_.functionKind; }
    VirtualKind GetVirtualKind() const { return record_.virtualKind; }
    Symbol* GetOverrideTarget() const { return record_.overrideTarget; }
    std::uint64_t GetMemberValue() const { return record_.memberValue; }
    std::uint64_t GetExtraWord() const { return record_.extraWord; }
    std::uint32_t GetExtraNumber() const { return record_.extraNumber; }
    Utility::CheckedSpan<Annotation> GetAnnotations() const { return record_.annotations; }
    SymbolManager* GetOwner() const { return record_.owner; }

    const SymbolRecord& Record() const { return record_; }
    // For symbol managers and stored-symbol readers only.
    SymbolRecord& MutableRecord() { return record_; }

    // The symbol's place in its manager's creation order (0, 1, ...), for
    // tables indexed by symbol: dense within one manager, not unique across
    // managers. kNoOrdinal for a symbol made outside a manager or past
    // 2^32 - 1 symbols.
    static constexpr std::uint32_t kNoOrdinal = ~std::uint32_t{0};
    std::uint32_t GetOrdinal() const { return ordinal_; }
    // For symbol managers only.
    void SetOrdinal(std::uint32_t ordinal) { ordinal_ = ordinal; }

private:
    SymbolRecord record_;
    std::uint32_t ordinal_ = kNoOrdinal;
};

// The display name of `name` (rules: "#static#", "#init#", script prefixes,
// "#temp#" forms of non-globals, undecoration of globals, "@N" suffixes).
std::string MakeDisplayName(std::string_view name, bool isGlobal);

// Undecorates a decorated global name to its name only (Itanium names through
// the C++ runtime's demangler; the simple "?name@scope@@..." form by hand).
// Returns false when the name is not one we can undecorate.
bool UndecorateName(std::string_view decorated, std::string& nameOnly);

}  // namespace Qor::IR
