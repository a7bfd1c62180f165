/*
 * Implements the reference-counted manager that interns every type of the analysed program. Each
 * Make operation builds a normalised TypeKey and hands it to Intern. Intern returns the existing
 * type for an equal key; otherwise it fills a new record, owns it, lists it in creation order,
 * indexes it in the hash set, and then gives it a type symbol or a debug display name. Class
 * bodies, sizes and qualifiers are edited later through CsuRecord without touching interned keys.
 * The constructor must set the symbol manager before MakeBuiltins runs, because each builtin goes
 * through Intern and gets a type symbol.
 */
#include "cfg/type/TypeManager.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeKey.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// Names may arrive with their terminating NUL counted; it is never stored.
std::string_view DropTrailingNul(std::string_view name) {
    // Only one trailing NUL is removed, so "int\0" and "int" intern to the same type.
    if (!name.empty() && name.back() == '\0') {
        name.remove_suffix(1);
    }
    return name;
}

std::string_view DropPrefix(std::string_view name, std::string_view prefix) {
    if (name.starts_with(prefix)) {
        name.remove_prefix(prefix.size());
    }
    return name;
}

// Matches the kinds whose keys keep a name in TypeKey::Normalize. Intern gives these a type symbol
// and gives every other kind a debug-string display name.
bool IsNamedKind(TypeKind k) {
    return k <= TypeKind::Float || IsCsuKind(k) || k == TypeKind::Enum || k == TypeKind::Alias;
}

class C_TypeManager final : public Utility::C_ReferenceCounted<TypeManager> {
public:
    // A symbol manager passed in gets a reference added, while one created here is used as is; the
    // destructor releases symbolManager_ in either case. Without a lookup the manager owns one.
    // Either way, the lookup points back at this manager before the builtins are interned.
    C_TypeManager(SymbolManager* symbolManager, IO::StorageManagerLookup* lookup) {
        if (symbolManager != nullptr) {
            symbolManager->AddRef();
            symbolManager_ = symbolManager;
        } else {
            symbolManager_ = CreateSymbolManager();
        }
        if (lookup == nullptr) {
            ownedLookup_ = std::make_unique<IO::StorageManagerLookup>();
            lookup = ownedLookup_.get();
        }
        lookup_ = lookup;
        lookup_->typeManager_ = this;
        MakeBuiltins();
    }

    // Releases the attached local symbol manager before the main one. The owned types and lookup
    // are destroyed with the members afterwards.
    ~C_TypeManager() override {
        if (localSymbolManager_ != nullptr) {
            localSymbolManager_->Release();
        }
        symbolManager_->Release();
    }

    IO::StorageManagerLookup* GetStorageManagerLookup() override { return lookup_; }
    std::uint64_t GetDefaultPointerSize() const override { return defaultPointerSize_; }
    void SetDefaultPointerSize(std::uint64_t defaultPointerSize) override {
        // The size is part of a pointer's key, so pointers made before and after a change of
        // default are distinct types.
        RUK_ASSERT(defaultPointerSize == 0 || defaultPointerSize == 4 || defaultPointerSize == 8);
        defaultPointerSize_ = defaultPointerSize;
    }

    Type* GetUnknown() override { return unknown_; }
    Type* GetVoid() override { return void_; }
    Type* GetBool() override { return bool_; }
    Type* GetUnsignedChar() override { return unsignedChar_; }
    Type* GetChar() override { return char_; }
    Type* GetSignedChar() override { return signedChar_; }
    Type* GetWchar() override { return wchar_; }
    Type* GetInt() override { return int_; }
    Type* GetShort() override { return short_; }
    Type* GetLong() override { return long_; }
    Type* GetUnsignedInt() override { return unsignedInt_; }
    Type* GetUnsignedShort() override { return unsignedShort_; }
    Type* GetUnsignedLong() override { return unsignedLong_; }
    Type* GetInt8() override { return int8_; }
    Type* GetUnsignedInt8() override { return unsignedInt8_; }
    Type* GetInt16() override { return int16_; }
    Type* GetUnsignedInt16() override { return unsignedInt16_; }
    Type* GetInt32() override { return int32_; }
    Type* GetUnsignedInt32() override { return unsignedInt32_; }
    Type* GetInt64() override { return int64_; }
    Type* GetUnsignedInt64() override { return unsignedInt64_; }
    Type* GetInt128() override { return int128_; }
    Type* GetUnsignedInt128() override { return unsignedInt128_; }

    // Maps a byte width to the sized __intN builtins, not to int or long. For example,
    // MakeIntegral(4, true) returns unsigned __int32, which is a different type from unsigned int
    // because the names differ. Any width other than 1, 2, 4, 8 or 16 fails.
    Type* MakeIntegral(std::uint64_t size, bool isUnsigned) override {
        switch (size) {
            case 1:
                return isUnsigned ? unsignedInt8_ : int8_;
            case 2:
                return isUnsigned ? unsignedInt16_ : int16_;
            case 4:
                return isUnsigned ? unsignedInt32_ : int32_;
            case 8:
                return isUnsigned ? unsignedInt64_ : int64_;
            case 16:
                return isUnsigned ? unsignedInt128_ : int128_;
            default:
                RUK_FAIL("!\"Unknown integral size\"");
        }
    }

    Type* GetFloat() override { return float_; }
    Type* GetDouble() override { return double_; }
    Type* GetLongDouble() override { return longDouble_; }

    Type* MakeBuiltin(std::string_view name, std::uint64_t size, TypeKind kind,
                      bool isUnsigned) override {
        // Only kinds up to Float are builtins, keyed on name, size and signedness.
        RUK_ASSERT(kind <= TypeKind::Float);
        TypeKey key;
        key.kind = kind;
        key.name = DropTrailingNul(name);
        key.size = size;
        key.isUnsigned = isUnsigned;
        return Intern(key.Normalize());
    }

    // Pointers and references are keyed on pointee and size only; Fill then marks them unsigned.
    Type* MakePointer(TypeKind kind, Type* pointee, std::uint64_t size) override {
        RUK_ASSERT(kind == TypeKind::Pointer || kind == TypeKind::Reference);
        TypeKey key;
        key.kind = kind;
        key.underlying = pointee;
        key.size = size;
        return Intern(key.Normalize());
    }

    Type* MakePointer(TypeKind kind, Type* pointee) override {
        return MakePointer(kind, pointee, defaultPointerSize_);
    }

    Type* MakeModified(Type* type, bool isConst, bool isVolatile) override {
        if (type == nullptr) {
            return nullptr;
        }
        // Existing qualifiers are stripped first, so the new flags replace them instead of
        // stacking. Given a const Modifier over int and isVolatile alone, the result is a volatile
        // Modifier over int. With both flags false, the result is plain int.
        if (type->HasModifierBeneathAliases()) {
            type = type->SkipModifiers();
        }
        if (!isConst && !isVolatile) {
            return type;
        }
        TypeKey key;
        key.kind = TypeKind::Modifier;
        key.underlying = type;
        key.isConst = isConst;
        key.isVolatile = isVolatile;
        return Intern(key.Normalize());
    }

    // The key has no size; Fill computes it from the element. An element of size 4 with count 10
    // gives 40, while a null element or a count of 0 or less gives 0.
    Type* MakeArray(Type* element, std::int64_t count) override {
        TypeKey key;
        key.kind = TypeKind::Array;
        key.underlying = element;
        key.elementCount = count;
        return Intern(key.Normalize());
    }

    Type* MakeEnum(std::string_view name, Type* underlying) override {
        TypeKey key;
        key.kind = TypeKind::Enum;
        // The NUL is dropped before the prefix, so "enum Color\0" interns as Color. Fill takes the
        // size from the underlying type.
        key.name = DropPrefix(DropTrailingNul(name), "enum ");
        key.underlying = underlying;
        return Intern(key.Normalize());
    }

    Type* MakeAlias(std::string_view name, Type* type) override {
        return MakeAliasRecord(name, type, false);
    }

    // The two spans are not used and only aliasMark differs, so this overload and the one above
    // make two distinct types for the same name and target.
    Type* MakeAlias(std::string_view name, Type* type, std::span<Type* const>,
                    std::span<Type* const>) override {
        return MakeAliasRecord(name, type, true);
    }

    // Only kind and size are kept, so all member pointers of one kind and size are a single type.
    Type* MakeMemberPointer(TypeKind kind, std::uint64_t size) override {
        RUK_ASSERT(kind == TypeKind::PointerToDataMember ||
                   kind == TypeKind::PointerToMemberFunction);
        TypeKey key;
        key.kind = kind;
        key.size = size;
        return Intern(key.Normalize());
    }

    // Keyed on the return and parameter pointers. The span is only viewed here; Fill copies it
    // into the record when the type is new.
    Type* MakeFunction(TypeKind kind, Type* returnType,
                       std::span<Type* const> parameterTypes) override {
        RUK_ASSERT(kind == TypeKind::Function || kind == TypeKind::Method);
        TypeKey key;
        key.kind = kind;
        key.returnType = returnType;
        key.parameterTypes = parameterTypes;
        return Intern(key.Normalize());
    }

    // Only the prefix matching the kind is dropped, so a Class named "struct S" keeps its prefix.
    // The key holds kind and name alone, so a body, size or qualifier set later never changes
    // which type a lookup finds.
    Type* MakeCSU(TypeKind kind, std::string_view name) override {
        name = DropTrailingNul(name);
        switch (kind) {
            case TypeKind::Class:
                name = DropPrefix(name, "class ");
                break;
            case TypeKind::Struct:
                name = DropPrefix(name, "struct ");
                break;
            case TypeKind::Union:
                name = DropPrefix(name, "union ");
                break;
            case TypeKind::Interface:
                name = DropPrefix(name, "interface ");
                break;
            default:
                RUK_FAIL("!\"Wrong kind in MakeCSU\"");
        }
        TypeKey key;
        key.kind = kind;
        key.name = name;
        return Intern(key.Normalize());
    }

    void AddBaseClass(Type* type, Symbol* baseSymbol) override {
        TypeRecord& r = CsuRecord(type);
        // A linear scan keeps each base symbol once; AddMethod below has no such check.
        if (std::find(r.baseClasses.begin(), r.baseClasses.end(), baseSymbol) ==
            r.baseClasses.end()) {
            r.baseClasses.push_back(baseSymbol);
        }
    }

    void AddMethod(Type* type, Symbol* methodSymbol) override {
        CsuRecord(type).methods.push_back(methodSymbol);
    }

    void SetMethodsKnown(Type* type, bool known) override { CsuRecord(type).methodsKnown = known; }

    void AddField(Type* type, Symbol* field) override {
        TypeRecord& r = CsuRecord(type);
        RUK_ASSERT(field);
        // Every listed field has its name in the table, so a name not there (or
        // naming this very symbol) settles membership without a scan.
        auto [it, inserted] = r.membersByName.try_emplace(std::string(field->GetName()), field);
        // A new name means a new field. If the name is already taken by this symbol, or this
        // symbol is already listed, nothing changes. Otherwise a second symbol with that name is
        // listed, while membersByName keeps the first.
        if (!inserted && (it->second == field ||
                          std::find(r.fields.begin(), r.fields.end(), field) != r.fields.end())) {
            return;
        }
        r.fields.push_back(field);
    }

    void SetFieldsKnown(Type* type, bool known) override { CsuRecord(type).fieldsKnown = known; }

    // Only the class's own record is written. Modifier and Alias records over it copied its size
    // when they were created.
    void SetSize(Type* type, std::uint64_t size) override { CsuRecord(type).size = size; }

    // Rebuilds the suffix from the base name each time: base "Foo" with a qualifier named N
    // becomes "Foo[N]", and a null qualifier restores "Foo". Interning uses only the base part, so
    // lookups are unaffected.
    void SetQualifier(Type* type, Symbol* qualifier) override {
        TypeRecord& r = CsuRecord(type);
        if (qualifier == r.qualifier) {
            return;
        }
        r.qualifier = qualifier;
        r.displayName.resize(r.baseNameLength);
        if (qualifier != nullptr) {
            r.displayName += '[';
            r.displayName += qualifier->GetName();
            r.displayName += ']';
        }
    }

    SymbolManager* GetSymbolManager() override { return symbolManager_; }
    SymbolManager* GetLocalSymbolManager() override { return localSymbolManager_; }
    // The new manager is referenced before the old one is released. Attaching the current one
    // again does nothing, and null detaches.
    void AttachLocalSymbolManager(SymbolManager* localSymbols) override {
        if (localSymbols == localSymbolManager_) {
            return;
        }
        if (localSymbols != nullptr) {
            localSymbols->AddRef();
        }
        if (localSymbolManager_ != nullptr) {
            localSymbolManager_->Release();
        }
        localSymbolManager_ = localSymbols;
    }

    std::size_t GetTypeCount() const override { return list_.size(); }
    // Creation order, so the builtins come first.
    Utility::CheckedSpan<Type*> GetTypes() const override { return list_; }
    std::string GetStatistics() const override {
        return "<<< Type Statistics >>>\n  types: " + std::to_string(list_.size()) + "\n";
    }

private:
    // The record that class-body edits change: the class itself, also when
    // reached through a Modifier or Alias over it.
    TypeRecord& CsuRecord(Type* type) {
        RUK_ASSERT(type);
        RUK_ASSERT(type->IsCsu());
        // FirstNonWrapper steps through Modifier and Alias records; the const_cast is needed
        // because that method is const.
        return const_cast<Type*>(type->FirstNonWrapper())->MutableRecord();
    }

    Type* MakeAliasRecord(std::string_view name, Type* type, bool aliasMark) {
        RUK_ASSERT(type);
        TypeKey key;
        key.kind = TypeKind::Alias;
        key.name = DropTrailingNul(name);
        key.underlying = type;
        key.aliasMark = aliasMark;
        return Intern(key.Normalize());
    }

    // Returns the interned type of `key`, making it (and its name) when new.
    Type* Intern(const TypeKey& key) {
        // The hash is computed once and carried in HashedTypeKey, so the set can test entries
        // through TypeEntry::Matches without building an entry.
        std::size_t hash = key.Hash();
        if (auto it = set_.find(HashedTypeKey{key, hash}); it != set_.end()) {
            return it->type;
        }
        // The record copies the key's viewed name and parameters, so the new type does not depend
        // on the caller's data.
        TypeRecord record;
        Fill(record, key);
        owned_.push_back(std::make_unique<Type>(std::move(record)));
        Type* type = owned_.back().get();
        try {
            list_.push_back(type);
            // The entry copies only fixed-size fields from the key. Later lookups read the name
            // and parameters from the new record.
            set_.emplace(key, hash, type);
            // Named kinds get their type symbol, unnamed ones their debug form as
            // display name. Done once here, so a found type is returned untouched.
            TypeRecord& r = type->MutableRecord();
            if (IsNamedKind(r.kind)) {
                r.nameSymbol = symbolManager_->MakeTypeSymbol(r.displayName, type, nullptr);
            } else {
                r.displayName = ToDebugString(type);
                r.baseNameLength = r.displayName.size();
            }
        } catch (...) {
            // Leave no half-made type behind.
            if (auto it = set_.find(HashedTypeKey{key, hash}); it != set_.end()) {
                set_.erase(it);
            }
            // The back check covers a push_back that threw before adding the type.
            if (!list_.empty() && list_.back() == type) {
                list_.pop_back();
            }
            owned_.pop_back();
            throw;
        }
        return type;
    }

    static void Fill(TypeRecord& r, const TypeKey& key) {
        r.kind = key.kind;
        r.resolvedKind = key.kind;
        r.displayName = key.name;
        r.baseNameLength = key.name.size();
        r.size = key.size;
        r.underlying = const_cast<Type*>(key.underlying);
        r.isUnsigned = key.isUnsigned;
        r.isConst = key.isConst;
        r.isVolatile = key.isVolatile;
        r.aliasMark = key.aliasMark;
        r.elementCount = key.elementCount;
        r.returnType = const_cast<Type*>(key.returnType);
        r.parameterTypes.assign(key.parameterTypes.begin(), key.parameterTypes.end());
        const Type* below = key.underlying;
        // Pointer-like kinds are marked unsigned. Array and Enum sizes come from the underlying
        // type, and wrappers copy from the record they wrap.
        switch (key.kind) {
            case TypeKind::Pointer:
            case TypeKind::Reference:
            case TypeKind::PointerToDataMember:
            case TypeKind::PointerToMemberFunction:
                r.isUnsigned = true;
                break;
            case TypeKind::Array:
                r.size = below != nullptr && key.elementCount > 0
                             ? below->GetSize() * static_cast<std::uint64_t>(key.elementCount)
                             : 0;
                break;
            case TypeKind::Enum:
                r.size = below != nullptr ? below->GetSize() : 0;
                break;
            case TypeKind::Modifier: {
                // A Modifier answers queries as the type it modifies: name symbol, size, resolved
                // kind and return type are copied from it, while its own const and volatile flags
                // stay. The modified record's resolvedKind is already resolved, so one step is
                // enough even over an Alias.
                const TypeRecord& m = below->Record();
                r.nameSymbol = m.nameSymbol;
                r.size = m.size;
                r.resolvedKind = m.resolvedKind;
                r.isUnsigned = m.isUnsigned;
                r.aliasMark = m.aliasMark;
                r.elementCount = m.elementCount;
                r.returnType = m.returnType;
                break;
            }
            case TypeKind::Alias: {
                // An Alias copies the aliased record's resolved kind, size and flags, including
                // const and volatile, but keeps its own name.
                const TypeRecord& a = below->Record();
                r.resolvedKind = a.resolvedKind;
                r.isUnsigned = a.isUnsigned;
                r.isConst = a.isConst;
                r.isVolatile = a.isVolatile;
                r.size = a.size;
                break;
            }
            default:
                break;
        }
    }

    void MakeBuiltins() {
        // Names are passed with their terminating NUL counted, as the readers of
        // stored units pass them.
        auto make = [this](std::string_view nameWithNul, std::uint64_t size, TypeKind kind,
                           bool isUnsigned) {
            return MakeBuiltin(nameWithNul, size, kind, isUnsigned);
        };
        using namespace std::string_view_literals;
        unknown_ = make("unknown\0"sv, 0, TypeKind::Unknown, false);
        void_ = make("void\0"sv, 0, TypeKind::Void, false);
        bool_ = make("bool\0"sv, 1, TypeKind::Bool, false);
        unsignedChar_ = make("unsigned char\0"sv, 1, TypeKind::Char, true);
        signedChar_ = make("signed char\0"sv, 1, TypeKind::Char, false);
        // char and signed char share kind, size and signedness; only their names keep them
        // distinct types.
        char_ = make("char\0"sv, 1, TypeKind::Char, false);
        wchar_ = make("wchar_t\0"sv, 2, TypeKind::Char, true);
        short_ = make("short\0"sv, 2, TypeKind::Int, false);
        unsignedShort_ = make("unsigned short\0"sv, 2, TypeKind::Int, true);
        int_ = make("int\0"sv, 4, TypeKind::Int, false);
        unsignedInt_ = make("unsigned int\0"sv, 4, TypeKind::Int, true);
        // long is interned with 4 bytes, the same size as int.
        long_ = make("long\0"sv, 4, TypeKind::Int, false);
        unsignedLong_ = make("unsigned long\0"sv, 4, TypeKind::Int, true);
        int8_ = make("__int8\0"sv, 1, TypeKind::Int, false);
        unsignedInt8_ = make("unsigned __int8\0"sv, 1, TypeKind::Int, true);
        int16_ = make("__int16\0"sv, 2, TypeKind::Int, false);
        unsignedInt16_ = make("unsigned __int16\0"sv, 2, TypeKind::Int, true);
        int32_ = make("__int32\0"sv, 4, TypeKind::Int, false);
        unsignedInt32_ = make("unsigned __int32\0"sv, 4, TypeKind::Int, true);
        int64_ = make("__int64\0"sv, 8, TypeKind::Int, false);
        unsignedInt64_ = make("unsigned __int64\0"sv, 8, TypeKind::Int, true);
        int128_ = make("__int128\0"sv, 16, TypeKind::Int, false);
        unsignedInt128_ = make("unsigned __int128\0"sv, 16, TypeKind::Int, true);
        float_ = make("float\0"sv, 4, TypeKind::Float, false);
        double_ = make("double\0"sv, 8, TypeKind::Float, false);
        longDouble_ = make("long double\0"sv, 8, TypeKind::Float, false);
    }

    SymbolManager* symbolManager_ = nullptr;
    SymbolManager* localSymbolManager_ = nullptr;
    std::unique_ptr<IO::StorageManagerLookup> ownedLookup_;
    IO::StorageManagerLookup* lookup_ = nullptr;
    // Used by the two-argument MakePointer.
    std::uint64_t defaultPointerSize_ = 8;

    // Owns every type. The Types never move when this vector grows, so each Type* stays valid
    // while the manager lives.
    std::vector<std::unique_ptr<Type>> owned_;
    std::vector<Type*> list_;  // creation order
    // Indexes the owned types by key; each entry holds a type's address plus copies of its
    // fixed-size key fields.
    std::unordered_set<TypeEntry, TypeEntryHash, TypeEntryEqual> set_;

    Type* unknown_ = nullptr;
    Type* void_ = nullptr;
    Type* bool_ = nullptr;
    Type* unsignedChar_ = nullptr;
    Type* signedChar_ = nullptr;
    Type* char_ = nullptr;
    Type* wchar_ = nullptr;
    Type* short_ = nullptr;
    Type* unsignedShort_ = nullptr;
    Type* int_ = nullptr;
    Type* unsignedInt_ = nullptr;
    Type* long_ = nullptr;
    Type* unsignedLong_ = nullptr;
    Type* int8_ = nullptr;
    Type* unsignedInt8_ = nullptr;
    Type* int16_ = nullptr;
    Type* unsignedInt16_ = nullptr;
    Type* int32_ = nullptr;
    Type* unsignedInt32_ = nullptr;
    Type* int64_ = nullptr;
    Type* unsignedInt64_ = nullptr;
    Type* int128_ = nullptr;
    Type* unsignedInt128_ = nullptr;
    Type* float_ = nullptr;
    Type* double_ = nullptr;
    Type* longDouble_ = nullptr;
};

}  // namespace

// Either argument may be null, in which case the manager creates its own symbol manager or lookup.
TypeManager* CreateTypeManager(SymbolManager* symbolManager, IO::StorageManagerLookup* lookup) {
    return new C_TypeManager(symbolManager, lookup);
}

}  // namespace Qor::IR
