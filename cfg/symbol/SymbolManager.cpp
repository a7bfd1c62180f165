/*
 * Interns symbols for one manager. Each Make call builds a SymbolKey from its kind and every
 * argument and looks it up in a hash table that holds every symbol. Only on a miss does it copy
 * the name into the manager's text arena, derive a display name, store the new Symbol in creation
 * order and give it an ordinal. Beside the key table, three name tables (one per storage
 * partition) remember the first symbol made under each name, and Find reads only those. Setters
 * edit records in place and touch no fields of the key, so they never change what later Make calls
 * return.
 */
#include "cfg/symbol/SymbolManager.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cfg/symbol/Auxiliary.h"
#include "cfg/type/Type.h"
#include "utility/Assert.h"
#include "utility/ObjectArena.h"
#include "utility/RunArena.h"

namespace Qor::IR {

namespace {

// Removes at most one NUL, so "ab\0" and "ab" intern and look up as the same name, while "ab\0\0"
// keeps one NUL and stays a different name.
std::string_view DropTrailingNul(std::string_view name) {
    if (!name.empty() && name.back() == '\0') {
        name.remove_suffix(1);
    }
    return name;
}

// What a Make operation interns a symbol on: its kind and every argument.
struct SymbolKey {
    SymbolKind kind = SymbolKind::Function;
    std::string_view name;
    const Type* type = nullptr;
    const Symbol* context = nullptr;
    std::uint64_t memberValue = 0;
    std::uint64_t fieldValue2 = 0;
    std::uint64_t fieldValue3 = 0;

    // Names compare by content, so the same text in two different caller buffers gives equal keys;
    // type and context compare by pointer identity.
    bool operator==(const SymbolKey&) const = default;

    static SymbolKey Of(const SymbolRecord& r) {
        return {r.kind, r.name, r.type, r.context, r.memberValue, r.fieldValue2, r.fieldValue3};
    }

    // Starts from the name hash and folds in each other field with a hash-combine step; equal keys
    // always give equal hashes, which Intern's lookup relies on.
    std::size_t Hash() const {
        std::size_t h = std::hash<std::string_view>{}(name);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(static_cast<std::size_t>(kind));
        mix(std::hash<const void*>{}(type));
        mix(std::hash<const void*>{}(context));
        mix(std::hash<std::uint64_t>{}(memberValue));
        mix(std::hash<std::uint64_t>{}(fieldValue2));
        mix(std::hash<std::uint64_t>{}(fieldValue3));
        return h;
    }
};

// Symbols found by a hash: one flat open-addressing array of (hash, symbol)
// slots, no heap block per entry. Entries are never removed.
class SymbolTable {
public:
    // The first symbol entered with `hash` that `matches`, or null.
    template <typename Matches>
    Symbol* Find(std::size_t hash, Matches&& matches) const {
        // An empty table has no valid mask; without this check, slots_.size() - 1 would wrap
        // around.
        if (slots_.empty()) {
            return nullptr;
        }
        // The slot count is a power of two, so masking gives the same result as taking the
        // remainder.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            // Entries are never removed, so the first empty slot ends the probe chain for this
            // hash. Because the table is at most half full, such a slot always exists and the loop
            // ends.
            if (slot.symbol == nullptr) {
                return nullptr;
            }
            // Comparing stored hashes first avoids calling `matches` on most colliding slots.
            if (slot.hash == hash && matches(slot.symbol)) {
                return slot.symbol;
            }
        }
    }

    // Enters `symbol` (not null) under `hash`; the caller keeps entries that
    // match one another out (the probe order does not survive growing).
    void Insert(std::size_t hash, Symbol* symbol) {
        // Grows before the table would pass half full. The first insert makes 16 slots, and the
        // ninth (2 * 9 = 18 > 16) doubles them to 32.
        if (2 * (size_ + 1) > slots_.size()) {
            Grow();
        }
        Place({hash, symbol});
        ++size_;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        Symbol* symbol = nullptr;
    };

    // Linear probing from hash & mask to the first free slot; Insert's growth check guarantees one
    // exists.
    void Place(const Slot& entry) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = entry.hash & mask;
        while (slots_[i].symbol != nullptr) {
            i = (i + 1) & mask;
        }
        slots_[i] = entry;
    }

    // Doubles the slots.
    void Grow() {
        // Builds the larger empty array and swaps it in, so `old` holds the previous slots for
        // re-placing; size_ stays right because the same entries come back.
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        for (const Slot& entry : old) {
            if (entry.symbol != nullptr) {
                Place(entry);
            }
        }
    }

    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t size_ = 0;
};

class C_SymbolManager final : public Utility::C_ReferenceCounted<SymbolManager> {
public:
    explicit C_SymbolManager(Auxiliary* auxiliary) : auxiliary_(auxiliary) {}

    Symbol* MakeFunction(std::string_view name, Type* type, Symbol* context) override {
        // Interns on name, type and context, so the same name with another type or context gives a
        // separate symbol.
        return Intern({SymbolKind::Function, DropTrailingNul(name), type, context});
    }

    Symbol* MakeTypeSymbol(std::string_view name, Type* type, Symbol* context) override {
        return Intern({SymbolKind::TypeName, DropTrailingNul(name), type, context});
    }

    Symbol* MakeVariable(std::string_view name, SymbolKind kind, Type* type,
                         Symbol* context) override {
        // Only the five variable kinds pass; the other kinds are made by MakeFunction,
        // MakeTypeSymbol, MakeField or MakeMember.
        switch (kind) {
            case SymbolKind::GlobalVariable:
            case SymbolKind::Parameter:
            case SymbolKind::Return:
            case SymbolKind::Local:
            case SymbolKind::Temporary:
                break;
            default:
                RUK_FAIL("(\"Unexpected variable kind\", false)");
        }
        return Intern({kind, DropTrailingNul(name), type, context});
    }

    Symbol* MakeField(Type* ownerType, Type* type, std::string_view name, std::uint64_t memberValue,
                      std::uint64_t fieldValue2, std::uint64_t fieldValue3) override {
        // A field's context is the name symbol of the class that declares it.
        Symbol* context = ownerType == nullptr ? nullptr : ownerType->GetSymbol();
        // A null ownerType interns the field with a null context.
        return Intern({SymbolKind::Field, DropTrailingNul(name), type, context, memberValue,
                       fieldValue2, fieldValue3});
    }

    Symbol* MakeMember(SymbolKind kind, std::string_view name, std::uint64_t memberValue) override {
        RUK_ASSERT(kind == SymbolKind::Member1 || kind == SymbolKind::Member2);
        // Member symbols carry no type or context, so they intern only on kind, name and
        // memberValue.
        return Intern({kind, DropTrailingNul(name), nullptr, nullptr, memberValue});
    }

    Symbol* Find(std::string_view name, SymbolKind kind) const override {
        // Looks in the partition of `kind`, not at the kind itself: Find("x", Parameter) can
        // return a Local or Temporary named "x" if that one was made first.
        RUK_ASSERT(static_cast<std::uint32_t>(kind) < kSymbolKindCount);
        const std::string_view key = DropTrailingNul(name);
        return byName_[static_cast<std::size_t>(PartitionOf(kind))].Find(
            std::hash<std::string_view>{}(key),
            [key](const Symbol* symbol) { return symbol->GetName() == key; });
    }

    void SetFunctionKind(Symbol* symbol, std::uint32_t functionKind) override {
        Edit(symbol).functionKind = functionKind;
    }

    VirtualKind SetVirtualKind(Symbol* symbol, VirtualKind vk, Symbol* target) override {
        SymbolRecord& r = Edit(symbol);
        RUK_ASSERT(!target || vk == VirtualKind::Override);
        // Pure never replaces a recorded Virtual, Override or Pure. After Override with target T,
        // a later Pure call returns Override and keeps T. Every other call overwrites both kind
        // and target, so a null target clears an earlier one.
        if (vk == VirtualKind::Pure && r.virtualKind != VirtualKind::None) {
            return r.virtualKind;
        }
        r.virtualKind = vk;
        r.overrideTarget = target;
        return vk;
    }

    void SetExtraWord(Symbol* symbol, std::uint64_t value) override {
        Edit(symbol).extraWord = value;
    }
    void SetExtraNumber(Symbol* symbol, std::uint32_t value) override {
        Edit(symbol).extraNumber = value;
    }
    void SetFlagA(Symbol* symbol, bool value) override { Edit(symbol).flagA = value; }
    void SetFlagB(Symbol* symbol, bool value) override { Edit(symbol).flagB = value; }
    void SetFlagC(Symbol* symbol, bool value) override { Edit(symbol).flagC = value; }
    void SetTextProperty(Symbol* symbol, std::string_view text) override {
        Edit(symbol).textProperty = text;
    }
    void AddAnnotation(Symbol* symbol, const Annotation& annotation) override {
        Edit(symbol).annotations.push_back(annotation);
    }

    ExpressionManager* GetExpressionManager() const override { return expressionManager_; }
    void SetExpressionManager(ExpressionManager* manager) override { expressionManager_ = manager; }
    Auxiliary* GetAuxiliary() const override { return auxiliary_; }

    // Counts every symbol made, including any made past the ordinal range.
    std::size_t GetSymbolCount() const override { return symbols_.size(); }

private:
    SymbolRecord& Edit(Symbol* symbol) {
        RUK_ASSERT(symbol);
        return symbol->MutableRecord();
    }

    Symbol* Intern(const SymbolKey& key) {
        const std::size_t hash = key.Hash();
        // A hash hit counts only when the whole key matches, so distinct keys that collide still
        // get distinct symbols.
        if (Symbol* found = set_.Find(
                hash,
                [&key](const Symbol* symbol) { return SymbolKey::Of(symbol->Record()) == key; });
            found != nullptr) {
            return found;
        }
        SymbolRecord r;
        r.kind = key.kind;
        // The name is copied into texts_, so the stored view outlives the caller's buffer.
        r.name = CopyText(key.name);
        // Only GlobalVariable counts as global for the display-name rules; functions pass false.
        const std::string displayName =
            MakeDisplayName(r.name, key.kind == SymbolKind::GlobalVariable);
        // A display name equal to the name reuses the name's storage rather than making a second
        // copy.
        r.displayName = displayName == r.name ? r.name : CopyText(displayName);
        r.hasName = !r.name.empty();
        r.hasDisplayName = !r.displayName.empty();
        r.type = const_cast<Type*>(key.type);
        r.context = const_cast<Symbol*>(key.context);
        r.owner = this;
        r.memberValue = key.memberValue;
        r.fieldValue2 = key.fieldValue2;
        r.fieldValue3 = key.fieldValue3;
        Symbol* symbol = symbols_.emplace(std::move(r));
        // Ordinals are creation indices; from index 2^32 - 1 on, a symbol keeps kNoOrdinal, so
        // real ordinals always stay below the sentinel.
        if (symbols_.size() - 1 < Symbol::kNoOrdinal) {
            symbol->SetOrdinal(static_cast<std::uint32_t>(symbols_.size() - 1));
        }
        // Entered only after the miss above, so set_ never holds two entries with equal keys, as
        // SymbolTable::Insert requires.
        set_.Insert(hash, symbol);
        // The first symbol made under a name stays the one Find gives.
        const std::string_view name = symbol->GetName();
        const std::size_t nameHash = std::hash<std::string_view>{}(name);
        // For example, MakeFunction("f") followed by MakeVariable("f", GlobalVariable, ...) share
        // the global partition, so Find("f", GlobalVariable) returns the function.
        SymbolTable& names = byName_[static_cast<std::size_t>(PartitionOf(key.kind))];
        if (names.Find(nameHash, [name](const Symbol* s) { return s->GetName() == name; }) ==
            nullptr) {
            names.Insert(nameHash, symbol);
        }
        return symbol;
    }

    // A copy of `text` that lives as long as the manager.
    std::string_view CopyText(std::string_view text) {
        std::span<char> run = texts_.Copy(std::span(text.data(), text.size()));
        return {run.data(), run.size()};
    }

    Auxiliary* auxiliary_ = nullptr;
    ExpressionManager* expressionManager_ = nullptr;
    // Every symbol made, in creation order, and their names.
    Utility::ObjectArena<Symbol> symbols_;
    Utility::RunArena<char> texts_;
    // Every symbol by its key (SymbolKey::Hash).
    SymbolTable set_;
    // One name table per partition, by the hash of the name: the first symbol
    // made under each name.
    std::array<SymbolTable, 3> byName_;
};

}  // namespace

// Each call gives a separate manager whose tables are empty and whose ordinals start at 0.
SymbolManager* CreateSymbolManager(Auxiliary* auxiliary) {
    return new C_SymbolManager(auxiliary);
}

}  // namespace Qor::IR
