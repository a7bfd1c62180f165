/*
 * Types are written in two parts: a record per type that refers to other types only by id, and,
 * for class-like kinds, a later body with size, bases, qualifier, methods and fields, which refer
 * to symbols of later sections. GetDependencies names the types a record refers to, and
 * RequestFixupDependencies names the symbols the body will refer to. StoredMethods feeds both
 * RequestFixupDependencies and WriteFixup, so the symbols requested are the ones written. Reading
 * rebuilds each record through the TypeManager, so equal types are shared, and ReadFixup then
 * fills in the body of an existing class type.
 */
#include "cfg/storage/TypeStorageManager.h"

#include <string>

#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SymbolReference.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

using IR::Symbol;
using IR::Type;
using IR::TypeKind;

namespace {

// Malformed input is reported as an IOException, not through RUK_FAIL, which is kept for internal
// errors.
[[noreturn]] void BadData() {
    throw Utility::IOException("Bad data");
}

// The name a class or enum is made with: its display name without a qualifier.
std::string_view BaseName(const Type* type) {
    // Takes the first baseNameLength characters of the display name; the qualifier is stored
    // separately in the body, so on reading MakeCSU or MakeEnum gets only this part.
    const IR::TypeRecord& r = type->Record();
    return std::string_view(r.displayName).substr(0, r.baseNameLength);
}

}  // namespace

C_TypeStorageManager::C_TypeStorageManager(IR::TypeManager* typeManager,
                                           StorageManagerLookup* lookup)
    : C_StandardStorageManager<Type>("type", kVersion), typeManager_(typeManager), lookup_(lookup) {
    RUK_ASSERT(typeManager_);
    RUK_ASSERT(lookup_);
    // Paired with the Release in the destructor, so the type manager lives at least as long as
    // this storage manager.
    typeManager_->AddRef();
}

C_TypeStorageManager::~C_TypeStorageManager() {
    typeManager_->Release();
}

// Lists only the types whose ids WriteObject writes; class bases, methods and fields are symbols
// and are requested in RequestFixupDependencies instead. A function contributes its return type
// and then every parameter type in order.
bool C_TypeStorageManager::GetDependencies(Type* type, std::vector<Type*>& dependencies) {
    const IR::TypeRecord& r = type->Record();
    switch (r.kind) {
        case TypeKind::Pointer:
        case TypeKind::Reference:
        case TypeKind::Enum:
        case TypeKind::Array:
        case TypeKind::Modifier:
        case TypeKind::Alias:
            dependencies.push_back(r.underlying);
            break;
        case TypeKind::Function:
        case TypeKind::Method:
            dependencies.push_back(r.returnType);
            dependencies.insert(dependencies.end(), r.parameterTypes.begin(),
                                r.parameterTypes.end());
            break;
        default:
            break;
    }
    // True just for the kinds IsCsuKind accepts, which are the kinds ReadFixup accepts through its
    // IsCsu assertion.
    return IR::IsCsuKind(r.kind);
}

// With methods off it returns an empty list and known false. With all methods it returns them
// unfiltered. With virtual methods only, null or non-virtual entries are dropped and clear the
// flag: for methods {v1, plain, v2} with methodsKnown set, it returns {v1, v2} with known false,
// so a reader never marks a partial list as complete.
std::vector<Symbol*> C_TypeStorageManager::StoredMethods(const Type* type, bool& known) const {
    const IR::TypeRecord& r = type->Record();
    known = false;
    if (!storeMethods_) {
        return {};
    }
    if (!virtualMethodsOnly_) {
        known = r.methodsKnown;
        return r.methods;
    }
    std::vector<Symbol*> methods;
    bool allVirtual = true;
    for (Symbol* method : r.methods) {
        if (method != nullptr && method->GetVirtualKind() != IR::VirtualKind::None) {
            methods.push_back(method);
        } else {
            allVirtual = false;
        }
    }
    known = r.methodsKnown && allVirtual;
    return methods;
}

// Requests every symbol WriteFixup will reference, so each has a place in its own section when the
// body is written. Fields are skipped exactly when WriteFixup writes none.
void C_TypeStorageManager::RequestFixupDependencies(Type* type) {
    const IR::TypeRecord& r = type->Record();
    for (Symbol* base : r.baseClasses) {
        RequestSymbol(*lookup_, base);
    }
    RequestSymbol(*lookup_, r.qualifier);
    bool known = false;
    for (Symbol* method : StoredMethods(type, known)) {
        RequestSymbol(*lookup_, method);
    }
    if (storeFields_) {
        for (Symbol* field : r.fields) {
            RequestSymbol(*lookup_, field);
        }
    }
}

// Field order per kind must match ReadObject case for case, since the record carries no field
// tags.
void C_TypeStorageManager::WriteObject(Utility::BinaryWriter& writer, Type* type) {
    const IR::TypeRecord& r = type->Record();
    // An out-of-range kind is checked before anything is written, so no partial record reaches the
    // writer.
    if (static_cast<std::uint32_t>(r.kind) > IR::kLastTypeKind) {
        RUK_FAIL("!\"Unrecognized type kind\"");
    }
    writer.WriteVarint(static_cast<std::uint32_t>(r.kind));
    switch (r.kind) {
        case TypeKind::Unknown:
        case TypeKind::Void:
        case TypeKind::Bool:
        case TypeKind::Char:
        case TypeKind::Int:
        case TypeKind::Float:
            writer.WriteText(r.displayName);
            writer.WriteVarint(r.size);
            writer.WriteFlag(r.isUnsigned);
            break;
        case TypeKind::Pointer:
        case TypeKind::Reference:
            writer.WriteVarint(IdOf(r.underlying));
            writer.WriteVarint(r.size);
            break;
        case TypeKind::Function:
        case TypeKind::Method:
            writer.WriteVarint(IdOf(r.returnType));
            writer.WriteVarint(r.parameterTypes.size());
            for (const Type* parameter : r.parameterTypes) {
                writer.WriteVarint(IdOf(parameter));
            }
            break;
        case TypeKind::Class:
        case TypeKind::Struct:
        case TypeKind::Union:
        case TypeKind::Interface:
            // Class size is written both here and in the body; ReadObject applies it immediately
            // through SetSize.
            writer.WriteText(BaseName(type));
            writer.WriteVarint(r.size);
            break;
        case TypeKind::Enum:
            writer.WriteText(BaseName(type));
            writer.WriteVarint(IdOf(r.underlying));
            break;
        case TypeKind::Array:
            writer.WriteVarint(IdOf(r.underlying));
            // The signed count is written as its unsigned 64-bit image and cast back on reading,
            // so a count of -1 is written as 2^64-1 and read back as -1.
            writer.WriteVarint(static_cast<std::uint64_t>(r.elementCount));
            break;
        case TypeKind::PointerToDataMember:
        case TypeKind::PointerToMemberFunction:
            writer.WriteVarint(r.size);
            break;
        case TypeKind::Modifier:
            writer.WriteFlag(r.isConst);
            writer.WriteFlag(r.isVolatile);
            writer.WriteVarint(IdOf(r.underlying));
            break;
        case TypeKind::Alias:
            writer.WriteText(r.displayName);
            writer.WriteVarint(IdOf(r.underlying));
            writer.WriteFlag(r.aliasMark);
            break;
    }
}

// Layout must match ReadFixup: size, bases, qualifier, methods part, fields part. With
// storeFields_ off the fields part is a 0 flag and a 0 count.
void C_TypeStorageManager::WriteFixup(Utility::BinaryWriter& writer, Type* type) {
    const IR::TypeRecord& r = type->Record();
    writer.WriteVarint(r.size);
    writer.WriteVarint(r.baseClasses.size());
    for (const Symbol* base : r.baseClasses) {
        WriteSymbolReference(writer, *lookup_, base, true);
    }
    // The flag lets a null qualifier be stored without a symbol reference.
    writer.WriteFlag(r.qualifier != nullptr);
    if (r.qualifier != nullptr) {
        WriteSymbolReference(writer, *lookup_, r.qualifier, true);
    }
    bool methodsKnown = false;
    std::vector<Symbol*> methods = StoredMethods(type, methodsKnown);
    writer.WriteFlag(methodsKnown);
    writer.WriteVarint(methods.size());
    for (const Symbol* method : methods) {
        WriteSymbolReference(writer, *lookup_, method, true);
    }
    // Even when the fields are known, the flag is written as 0 when fields are not stored, so a
    // reader never marks an empty list as complete.
    writer.WriteFlag(storeFields_ && r.fieldsKnown);
    if (!storeFields_) {
        writer.WriteVarint(0);
        return;
    }
    writer.WriteVarint(r.fields.size());
    for (const Symbol* field : r.fields) {
        WriteSymbolReference(writer, *lookup_, field, true);
    }
}

// Turns a stored id into the type already read for it. A null result is accepted for optional
// types, but for a required one it is reported as Bad data.
Type* C_TypeStorageManager::ReadType(Utility::BinaryReader& reader, bool required) {
    Type* type = ObjectOf(reader.ReadVarint());
    if (required && type == nullptr) {
        BadData();
    }
    return type;
}

Type* C_TypeStorageManager::ReadObject(Utility::BinaryReader& reader) {
    // The kind is range-checked before the cast to TypeKind, so the switch below only sees values
    // up to kLastTypeKind.
    std::uint32_t kindValue = reader.ReadVarint32();
    if (kindValue > IR::kLastTypeKind) {
        RUK_FAIL("!\"Unrecognized type kind\"");
    }
    TypeKind kind = static_cast<TypeKind>(kindValue);
    IR::TypeManager& tm = *typeManager_;
    switch (kind) {
        case TypeKind::Unknown:
        case TypeKind::Void:
        case TypeKind::Bool:
        case TypeKind::Char:
        case TypeKind::Int:
        case TypeKind::Float: {
            std::string name = reader.ReadText();
            std::uint64_t size = reader.ReadVarint();
            bool isUnsigned = reader.ReadFlag();
            return tm.MakeBuiltin(name, size, kind, isUnsigned);
        }
        case TypeKind::Pointer:
        case TypeKind::Reference: {
            Type* pointee = ReadType(reader, false);
            std::uint64_t size = reader.ReadVarint();
            return tm.MakePointer(kind, pointee, size);
        }
        case TypeKind::Function:
        case TypeKind::Method: {
            Type* returnType = ReadType(reader, false);
            std::uint64_t count = reader.ReadVarint();
            // Checked before the loop, so the stored count is vetted before any parameter type is
            // read.
            reader.CheckCount(count);
            std::vector<Type*> parameters;
            for (std::uint64_t i = 0; i < count; ++i) {
                parameters.push_back(ReadType(reader, false));
            }
            if (kind == TypeKind::Method && parameters.empty()) {
                BadData();  // a method's first parameter is its this-pointer type
            }
            return tm.MakeFunction(kind, returnType, parameters);
        }
        case TypeKind::Class:
        case TypeKind::Struct:
        case TypeKind::Union:
        case TypeKind::Interface: {
            std::string name = reader.ReadText();
            std::uint64_t size = reader.ReadVarint();
            // The type is made with its name only; its body arrives later in ReadFixup.
            Type* type = tm.MakeCSU(kind, name);
            tm.SetSize(type, size);
            return type;
        }
        case TypeKind::Enum: {
            std::string name = reader.ReadText();
            return tm.MakeEnum(name, ReadType(reader, false));
        }
        case TypeKind::Array: {
            Type* element = ReadType(reader, false);
            return tm.MakeArray(element, static_cast<std::int64_t>(reader.ReadVarint()));
        }
        case TypeKind::PointerToDataMember:
        case TypeKind::PointerToMemberFunction:
            return tm.MakeMemberPointer(kind, reader.ReadVarint());
        case TypeKind::Modifier: {
            bool isConst = reader.ReadFlag();
            bool isVolatile = reader.ReadFlag();
            return tm.MakeModified(ReadType(reader, true), isConst, isVolatile);
        }
        case TypeKind::Alias: {
            std::string name = reader.ReadText();
            Type* aliased = ReadType(reader, true);
            bool aliasMark = reader.ReadFlag();
            // A set alias mark selects the overload that takes two extra arguments, given here as
            // empty.
            return aliasMark ? tm.MakeAlias(name, aliased, {}, {}) : tm.MakeAlias(name, aliased);
        }
    }
    // Reached only if an in-range kind has no case above.
    RUK_FAIL("!\"Unrecognized type kind\"");
}

void C_TypeStorageManager::ReadFixup(Utility::BinaryReader& reader, Type* type) {
    RUK_ASSERT(type->IsCsu());
    IR::TypeManager& tm = *typeManager_;
    // Reads a count, checks it, then that many tagged symbol references, appending them to `out`.
    auto readSymbols = [&](std::vector<Symbol*>& out) {
        std::uint64_t count = reader.ReadVarint();
        reader.CheckCount(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            out.push_back(ReadSymbolReference(reader, *lookup_, true));
        }
    };
    // Every part of the body is read before the type is changed, so a throw while reading leaves
    // the type as it was.
    std::uint64_t size = reader.ReadVarint();
    std::vector<Symbol*> bases;
    readSymbols(bases);
    Symbol* qualifier = nullptr;
    bool hasQualifier = reader.ReadFlag();
    if (hasQualifier) {
        qualifier = ReadSymbolReference(reader, *lookup_, true);
    }
    bool methodsKnown = reader.ReadFlag();
    std::vector<Symbol*> methods;
    readSymbols(methods);
    bool fieldsKnown = reader.ReadFlag();
    std::vector<Symbol*> fields;
    // Fields are read even when their flag is 0, so the reader stays aligned with the next record.
    readSymbols(fields);

    // If the type had no bases, the stored bases are simply added. Otherwise the base list after
    // adding must equal the list before, so stored bases may only repeat ones already present.
    std::vector<Symbol*> oldbases = type->GetBaseClasses().ToVector();
    tm.SetSize(type, size);
    for (Symbol* base : bases) {
        tm.AddBaseClass(type, base);
    }
    if (!(oldbases.size() == 0 || type->GetBaseClasses().ToVector() == oldbases)) {
        RUK_FAIL("oldbases.size()==0 || type->GetBaseClasses() == oldbases");
    }
    if (hasQualifier) {
        tm.SetQualifier(type, qualifier);
    }
    // A list is applied only when it is stored as complete.
    if (methodsKnown) {
        tm.SetMethodsKnown(type, true);
        for (Symbol* method : methods) {
            tm.AddMethod(type, method);
        }
    }
    // Every stored field must be a non-null field symbol, even when the list is then dropped for
    // an unset flag.
    for (Symbol* field : fields) {
        if (field == nullptr || !field->IsField()) {
            RUK_FAIL("field->IsField()");
        }
    }
    if (fieldsKnown) {
        tm.SetFieldsKnown(type, true);
        for (Symbol* field : fields) {
            tm.AddField(type, field);
        }
    }
}

}  // namespace Qor::IO
