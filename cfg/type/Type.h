#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cfg/type/TypeKind.h"
#include "utility/CheckedSpan.h"

namespace Qor::IR {

class Symbol;
class Type;

// The shared record behind a Type handle. Written only by the TypeManager and
// by the readers of stored types; everything else reads it through Type.
struct TypeRecord {
    TypeKind kind = TypeKind::Unknown;
    // The type's name as printed; for a Csu with a qualifier: name "[" qualifier "]".
    std::string displayName;
    // Length of displayName before any bracketed qualifier suffix.
    std::uint64_t baseNameLength = 0;
    // The type symbol naming this type (for Modifier records: that of the modified type).
    Symbol* nameSymbol = nullptr;
    std::uint64_t size = 0;
    // Pointer/Reference: pointee; Array: element; Modifier: modified; Alias: aliased;
    // Enum: underlying integral type; otherwise null.
    Type* underlying = nullptr;
    TypeKind resolvedKind = TypeKind::Unknown;
    bool isUnsigned = false;
    bool isConst = false;
    bool isVolatile = false;
    bool aliasMark = false;
    std::int64_t elementCount = 0;
    // Class bodies (Csu only).
    bool methodsKnown = false;
    bool fieldsKnown = false;
    std::vector<Symbol*> baseClasses;
    std::vector<Symbol*> methods;
    std::vector<Symbol*> fields;
    std::map<std::string, Symbol*, std::less<>> membersByName;
    std::unordered_map<std::string, Symbol*> secondMemberTable;
    Symbol* qualifier = nullptr;
    // Function/Method (Modifier records copy the return type).
    Type* returnType = nullptr;
    std::vector<Type*> parameterTypes;
};

// A type of the analysed program: a handle over one TypeRecord. Types are
// interned by their TypeManager, so equal structures share one Type*; a Type*
// stays valid for the life of its manager. A null Type* means "no type".
class Type {
public:
    // The record is held in the handle itself: one allocation per type, and
    // queries read it without a further indirection.
    explicit Type(TypeRecord record) : record_(std::move(record)) {}
    explicit Type(std::unique_ptr<TypeRecord> record) : record_(std::move(*record)) {}
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    // Field reads of this record (wrappers are not looked through).
    TypeKind GetKind() const { return record_.kind; }
    TypeKind GetResolvedKind() const { return record_.resolvedKind; }
    Symbol* GetSymbol() const { return record_.nameSymbol; }
    std::string_view GetName() const { return record_.displayName; }
    // The display name without a bracketed qualifier suffix.
    std::string_view GetBaseName() const {
        return std::string_view(record_.displayName).substr(0, record_.baseNameLength);
    }
    std::uint64_t GetSize() const { return record_.size; }
    bool IsUnsigned() const { return record_.isUnsigned; }
    bool IsConst() const { return record_.isConst; }
    bool IsVolatile() const { return record_.isVolatile; }
    std::int64_t GetElementCount() const { return record_.elementCount; }
    bool HasAliasMark() const { return record_.aliasMark; }

    // Kind tests on the resolved kind (Modifier and Alias records answer as
    // the kind they wrap).
    bool IsUnknown() const { return Resolved(TypeKind::Unknown); }
    bool IsVoid() const { return Resolved(TypeKind::Void); }
    bool IsBool() const { return Resolved(TypeKind::Bool); }
    bool IsChar() const { return Resolved(TypeKind::Char); }
    bool IsInt() const { return Resolved(TypeKind::Int); }
    bool IsIntegral() const {
        auto k = record_.resolvedKind;
        return k == TypeKind::Bool || k == TypeKind::Char || k == TypeKind::Int;
    }
    bool IsFloat() const { return Resolved(TypeKind::Float); }
    bool IsPointer() const { return Resolved(TypeKind::Pointer); }
    bool IsReference() const { return Resolved(TypeKind::Reference); }
    bool IsPointerOrReference() const { return IsPointer() || IsReference(); }
    bool IsFunction() const { return Resolved(TypeKind::Function); }
    bool IsMethod() const { return Resolved(TypeKind::Method); }
    bool IsFunctionOrMethod() const { return IsFunction() || IsMethod(); }
    bool IsClass() const { return Resolved(TypeKind::Class); }
    bool IsStruct() const { return Resolved(TypeKind::Struct); }
    bool IsUnion() const { return Resolved(TypeKind::Union); }
    bool IsInterface() const { return Resolved(TypeKind::Interface); }
    bool IsCsu() const { return IsCsuKind(record_.resolvedKind); }
    bool IsEnum() const { return Resolved(TypeKind::Enum); }
    bool IsArray() const { return Resolved(TypeKind::Array); }
    bool IsPointerToDataMember() const { return Resolved(TypeKind::PointerToDataMember); }
    bool IsPointerToMemberFunction() const { return Resolved(TypeKind::PointerToMemberFunction); }

    // Reads that first step through Modifier and Alias records.
    Type* GetPointee() const;       // pointers and references
    Type* GetElementType() const;   // arrays
    Type* GetModifiedType() const;  // steps through Alias records only
    Type* GetAliasedType() const;   // steps through Modifier records only
    Type* GetReturnType() const { return record_.returnType; }
    Utility::CheckedSpan<Type*> GetParameterTypes() const { return record_.parameterTypes; }
    // The this-pointer type of a Method (first parameter); null for anything else.
    // A Method type without parameters is an internal error.
    Type* GetThisType() const;
    Utility::CheckedSpan<Symbol*> GetBaseClasses() const;
    Utility::CheckedSpan<Symbol*> GetMethods() const;
    Utility::CheckedSpan<Symbol*> GetFields() const;
    Symbol* GetQualifier() const;
    bool AreMethodsKnown() const;
    bool AreFieldsKnown() const;
    // Member by name: own tables first, then each base class in order; null if absent.
    // A class met again through a cycle of base classes is not searched twice.
    Symbol* FindMember(std::string_view name) const;

    // Stripping operations; never null for a non-null type.
    const Type* SkipModifiers() const;
    const Type* SkipAliases() const;
    Type* SkipModifiers() { return const_cast<Type*>(std::as_const(*this).SkipModifiers()); }
    Type* SkipAliases() { return const_cast<Type*>(std::as_const(*this).SkipAliases()); }
    // Follow Alias records; true if the first other record is a Modifier.
    bool HasModifierBeneathAliases() const;
    // Follow Modifier records; true if the first other record is an Alias.
    bool HasAliasBeneathModifiers() const;

    const TypeRecord& Record() const { return record_; }
    // For the TypeManager and stored-type readers only.
    TypeRecord& MutableRecord() { return record_; }

    // The first record that is neither Modifier nor Alias (this one if it is neither).
    const Type* FirstNonWrapper() const;

private:
    bool Resolved(TypeKind k) const { return record_.resolvedKind == k; }

    TypeRecord record_;
};

// Total structural order; negative, 0 or positive.
int CompareTypes(const Type* a, const Type* b, bool skipAliases, bool skipModifiers);
inline bool AreEquivalent(const Type* a, const Type* b) {
    return CompareTypes(a, b, true, true) == 0;
}
// Whether Csu `type` derives (directly or not) from the class named by `baseNameSymbol`.
// Cycles in malformed class hierarchies end the search instead of recursing forever.
bool IsDerivedFrom(const Type* type, const Symbol* baseNameSymbol);

// Byte-wise name order with each byte taken as a signed char: -1, 0 or +1.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace Qor::IR
