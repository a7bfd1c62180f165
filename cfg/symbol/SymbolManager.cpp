#include "cfg/symbol/SymbolManager.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cfg/symbol/Auxiliary.h"
#include "cfg/type/Type.h"
#include "utility/Assert.h"
#include "utility/ObjectArena.h"
#include "utility/RunArena.h"

namespace Qor::IR {

namespace {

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

    bool operator==(const SymbolKey&) const = default;

    static SymbolKey Of(const SymbolRecord& r) {
        return {r.kind, r.name, r.type, r.context, r.memberValue, r.fieldValue2, r.fieldValue3};
    }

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

struct SymbolKeyHash {
    using is_transparent = void;
    std::size_t operator()(const SymbolKey& k) const { return k.Hash(); }
    std::size_t operator()(const Symbol* s) const { return SymbolKey::Of(s->Record()).Hash(); }
};

struct SymbolKeyEqual {
    using is_transparent = void;
    bool operator()(const Symbol* a, const Symbol* b) const {
        return a == b || SymbolKey::Of(a->Record()) == SymbolKey::Of(b->Record());
    }
    bool operator()(const SymbolKey& a, const Symbol* b) const {
        return a == SymbolKey::Of(b->Record());
    }
    bool operator()(const Symbol* a, const SymbolKey& b) const {
        return SymbolKey::Of(a->Record()) == b;
    }
};

class C_SymbolManager final : public Utility::C_ReferenceCounted<SymbolManager> {
public:
    explicit C_SymbolManager(Auxiliary* auxiliary) : auxiliary_(auxiliary) {}

    Symbol* MakeFunction(std::string_view name, Type* type, Symbol* context) override {
        return Intern({SymbolKind::Function, DropTrailingNul(name), type, context});
    }

    Symbol* MakeTypeSymbol(std::string_view name, Type* type, Symbol* context) override {
        return Intern({SymbolKind::TypeName, DropTrailingNul(name), type, context});
    }

    Symbol* MakeVariable(std::string_view name, SymbolKind kind, Type* type,
                         Symbol* context) override {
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
        return Intern({SymbolKind::Field, DropTrailingNul(name), type, context, memberValue,
                       fieldValue2, fieldValue3});
    }

    Symbol* MakeMember(SymbolKind kind, std::string_view name, std::uint64_t memberValue) override {
        RUK_ASSERT(kind == SymbolKind::Member1 || kind == SymbolKind::Member2);
        return Intern({kind, DropTrailingNul(name), nullptr, nullptr, memberValue});
    }

    Symbol* Find(std::string_view name, SymbolKind kind) const override {
        RUK_ASSERT(static_cast<std::uint32_t>(kind) < kSymbolKindCount);
        const auto& table = byName_[static_cast<std::size_t>(PartitionOf(kind))];
        auto it = table.find(DropTrailingNul(name));
        return it == table.end() ? nullptr : it->second;
    }

    void SetFunctionKind(Symbol* symbol, std::uint32_t functionKind) override {
        Edit(symbol).functionKind = functionKind;
    }

    VirtualKind SetVirtualKind(Symbol* symbol, VirtualKind vk, Symbol* target) override {
        SymbolRecord& r = Edit(symbol);
        RUK_ASSERT(!target || vk == VirtualKind::Override);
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

    std::size_t GetSymbolCount() const override { return symbols_.size(); }

private:
    SymbolRecord& Edit(Symbol* symbol) {
        RUK_ASSERT(symbol);
        return symbol->MutableRecord();
    }

    Symbol* Intern(const SymbolKey& key) {
        if (auto it = set_.find(key); it != set_.end()) {
            return *it;
        }
        SymbolRecord r;
        r.kind = key.kind;
        r.name = CopyText(key.name);
        const std::string displayName =
            MakeDisplayName(r.name, key.kind == SymbolKind::GlobalVariable);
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
        set_.insert(symbol);
        byName_[static_cast<std::size_t>(PartitionOf(key.kind))].try_emplace(symbol->GetName(),
                                                                             symbol);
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
    std::unordered_set<Symbol*, SymbolKeyHash, SymbolKeyEqual> set_;
    // One name table per partition, keyed by the symbols' own names; the first
    // symbol made under a name stays.
    std::array<std::unordered_map<std::string_view, Symbol*>, 3> byName_;
};

}  // namespace

SymbolManager* CreateSymbolManager(Auxiliary* auxiliary) {
    return new C_SymbolManager(auxiliary);
}

}  // namespace Qor::IR
