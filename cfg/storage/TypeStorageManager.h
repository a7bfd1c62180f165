#pragma once

#include "cfg/storage/StandardStorageManager.h"
#include "cfg/type/Type.h"

namespace Qor::IR {
class TypeManager;
}

namespace Qor::IO {

class StorageManagerLookup;

// Stores the types of one TypeManager (section "type"). Reading interns
// every type through the manager, so a read type is the manager's Type*.
//
// Record: the kind (varint), then by kind: built-ins (Unknown to Float) name,
// size, unsigned flag; Pointer and Reference pointee, size; Function and
// Method return type, parameter count, parameter types; Class, Struct, Union
// and Interface name (without qualifier) and size; Enum name, underlying
// type; Array element type, element count; pointers to members size;
// Modifier const flag, volatile flag, modified type; Alias name, aliased type,
// alias mark. Types are ids of this section; numbers are varints; flags bytes.
//
// A class's body is its second part (it refers to symbols, stored in later
// sections): size; base count and bases; a qualifier flag and, when 1, the
// qualifier; the methods part (methods-known flag, count, methods); the fields
// part (fields-known flag, count, fields). Symbols are tagged references.
// With store methods off the methods part is flag 0 and count 0; with virtual
// methods only, only methods with a virtual kind are written and the flag is
// set only when the methods are known and all are virtual. With store fields
// off the fields part is flag 0 and count 0. Reading applies a list (and sets
// its known flag) only when its known flag is stored set; a list stored with
// the flag 0 is read and dropped (its fields must still be field symbols).
//
// The class size is also written in the class record, so that types made
// from a class while reading (arrays, modifiers) get the size they had.
//
// Errors: a kind above 19 is the internal error !"Unrecognized type kind";
// a class body for a type that is not a class is "type->IsCsu()"; stored
// bases that disagree with bases already present are
// "oldbases.size()==0 || type->GetBaseClasses() == oldbases"; a stored field
// that is no field symbol is "field->IsField()"; a missing modified or
// aliased type, and a method type without its this-pointer parameter, raise
// IOException "Bad data".
class C_TypeStorageManager final : public C_StandardStorageManager<IR::Type> {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Takes a reference on the type manager; `lookup` must outlive this manager.
    C_TypeStorageManager(IR::TypeManager* typeManager, StorageManagerLookup* lookup);

    void SetStoreFields(bool on) { storeFields_ = on; }
    void SetStoreMethods(bool on) { storeMethods_ = on; }
    void SetVirtualMethodsOnly(bool on) { virtualMethodsOnly_ = on; }

protected:
    ~C_TypeStorageManager() override;

    bool GetDependencies(IR::Type* type, std::vector<IR::Type*>& dependencies) override;
    void RequestFixupDependencies(IR::Type* type) override;
    void WriteObject(Utility::BinaryWriter& writer, IR::Type* type) override;
    void WriteFixup(Utility::BinaryWriter& writer, IR::Type* type) override;
    IR::Type* ReadObject(Utility::BinaryReader& reader) override;
    void ReadFixup(Utility::BinaryReader& reader, IR::Type* type) override;

private:
    std::vector<IR::Symbol*> StoredMethods(const IR::Type* type, bool& known) const;
    IR::Type* ReadType(Utility::BinaryReader& reader, bool required);

    IR::TypeManager* typeManager_;
    StorageManagerLookup* lookup_;
    bool storeFields_ = true;
    bool storeMethods_ = true;
    bool virtualMethodsOnly_ = false;
};

}  // namespace Qor::IO
