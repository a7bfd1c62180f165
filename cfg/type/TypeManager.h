#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cfg/type/Type.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IO {
class StorageManagerLookup;
}

namespace Qor::IR {

class SymbolManager;

// Creates, interns and owns every Type of a translation unit. Every Make
// operation returns the one Type* for its structure (same arguments, same
// pointer); types live as long as the manager. Named types get a type-name
// symbol from the manager's symbol manager. Internal errors (wrong kinds,
// unknown integral sizes, bad pointer sizes) raise Utility::RukException.
//
// Names may be passed with a terminating NUL counted in their length (the
// built-ins are); one trailing NUL is dropped wherever a name is stored.
class TypeManager : public Utility::ReferenceCounted {
public:
    virtual IO::StorageManagerLookup* GetStorageManagerLookup() = 0;
    virtual std::uint64_t GetDefaultPointerSize() const = 0;
    // Only 0, 4 or 8.
    virtual void SetDefaultPointerSize(std::uint64_t size) = 0;

    // Built-in types.
    virtual Type* GetUnknown() = 0;
    virtual Type* GetVoid() = 0;
    virtual Type* GetBool() = 0;
    virtual Type* GetUnsignedChar() = 0;
    virtual Type* GetChar() = 0;
    virtual Type* GetSignedChar() = 0;
    virtual Type* GetWchar() = 0;
    virtual Type* GetInt() = 0;
    virtual Type* GetShort() = 0;
    virtual Type* GetLong() = 0;
    virtual Type* GetUnsignedInt() = 0;
    virtual Type* GetUnsignedShort() = 0;
    virtual Type* GetUnsignedLong() = 0;
    virtual Type* GetInt8() = 0;
    virtual Type* GetUnsignedInt8() = 0;
    virtual Type* GetInt16() = 0;
    virtual Type* GetUnsignedInt16() = 0;
    virtual Type* GetInt32() = 0;
    virtual Type* GetUnsignedInt32() = 0;
    virtual Type* GetInt64() = 0;
    virtual Type* GetUnsignedInt64() = 0;
    virtual Type* GetInt128() = 0;
    virtual Type* GetUnsignedInt128() = 0;
    // Sizes 1, 2, 4, 8, 16 give the __intN built-ins; anything else is an internal error.
    virtual Type* MakeIntegral(std::uint64_t size, bool isUnsigned) = 0;
    virtual Type* GetFloat() = 0;
    virtual Type* GetDouble() = 0;
    virtual Type* GetLongDouble() = 0;

    virtual Type* MakeBuiltin(std::string_view name, std::uint64_t size, TypeKind kind,
                              bool isUnsigned) = 0;
    // kind is Pointer or Reference.
    virtual Type* MakePointer(TypeKind kind, Type* pointee, std::uint64_t size) = 0;
    virtual Type* MakePointer(TypeKind kind, Type* pointee) = 0;
    // Never stacks modifiers; both flags clear gives the (stripped) type; null gives null.
    virtual Type* MakeModified(Type* type, bool isConst, bool isVolatile) = 0;
    virtual Type* MakeArray(Type* element, std::int64_t count) = 0;
    virtual Type* MakeEnum(std::string_view name, Type* underlying) = 0;
    // A null type is an internal error.
    virtual Type* MakeAlias(std::string_view name, Type* type) = 0;
    // Sets the alias mark; the lists are the template argument lists of the alias.
    virtual Type* MakeAlias(std::string_view name, Type* type, std::span<Type* const> list1,
                            std::span<Type* const> list2) = 0;
    // kind is PointerToDataMember or PointerToMemberFunction.
    virtual Type* MakeMemberPointer(TypeKind kind, std::uint64_t size) = 0;
    // kind is Function or Method (a Method's first parameter is the this-pointer type).
    virtual Type* MakeFunction(TypeKind kind, Type* returnType,
                               std::span<Type* const> parameterTypes) = 0;
    // kind is Class, Struct, Union or Interface.
    virtual Type* MakeCSU(TypeKind kind, std::string_view name) = 0;

    // Class-body editing on a Csu type; through a Modifier or Alias over one the
    // class itself is edited. A null or non-Csu type is an internal error
    // ("type", "type->IsCsu()"), so is a null field symbol ("field").
    virtual void AddBaseClass(Type* type, Symbol* baseSymbol) = 0;
    virtual void AddMethod(Type* type, Symbol* methodSymbol) = 0;
    virtual void SetMethodsKnown(Type* type, bool known) = 0;
    virtual void AddField(Type* type, Symbol* field) = 0;
    virtual void SetFieldsKnown(Type* type, bool known) = 0;
    virtual void SetSize(Type* type, std::uint64_t size) = 0;
    virtual void SetQualifier(Type* type, Symbol* qualifier) = 0;

    // The symbol manager holding type-name symbols, fields and members (and,
    // when the manager was built over the global symbol manager, the globals).
    virtual SymbolManager* GetSymbolManager() = 0;
    // The local symbol manager attached to this type manager (null if none).
    virtual SymbolManager* GetLocalSymbolManager() = 0;
    virtual void AttachLocalSymbolManager(SymbolManager* localSymbols) = 0;

    // Number of types held.
    virtual std::size_t GetTypeCount() const = 0;
    // Every type held, in creation order (the built-ins first).
    virtual Utility::CheckedSpan<Type*> GetTypes() const = 0;
    // Writes "<<< Type Statistics >>>\n  types: N\n".
    virtual std::string GetStatistics() const = 0;
};

// Debug form of a type: "ptr(int)", "method(void; ptr(class A); int, int)", ...
std::string ToDebugString(const Type* type);
// The type in C declaration syntax around `declarator` ("const int *p").
std::string ToDeclarationString(const Type* type, std::string_view declarator);

}  // namespace Qor::IR

namespace Qor::IR {
// Makes a C_TypeManager (reference count 1, owned by the caller). A null symbol
// manager is replaced by a new one; a null lookup by a default one. The built-in
// types exist on return.
TypeManager* CreateTypeManager(SymbolManager* symbolManager = nullptr,
                               IO::StorageManagerLookup* lookup = nullptr);
}  // namespace Qor::IR
