#pragma once

#include "cfg/expr/Expression.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/StandardStorageManager.h"

namespace Qor::IR {
class ExpressionManager;
}

namespace Qor::IO {

class StorageManagerLookup;

// Stores the expressions of one ExpressionManager (section "expression").
// Children are written before their parents, so every reference points back.
// Reading rebuilds each expression through the manager's factories.
//
// Record: the operator (varint), the type's id (0 for none), then by operator:
//   Constant      byte hasIntegerValue; 1: the value as a zigzag varint;
//                 0: the 8 bytes of the double, little-endian
//   String        varint n + 1, the n bytes, a 0 byte
//   WideString    varint 2n + 2, the n 16-bit units little-endian, a 0 unit
//   Field, Symbol symbol reference (tag byte 0 none, 1 local, 2 global,
//                 3 type symbol, then the id)
//   StaticTypeId  the type operand's id
//   Dot, Arrow    child 0's id, the field's symbol reference
//   CatchTest, DynamicCast  child 0's id, the type operand's id
//   Question      the ids of children 0, 1 and 2
//   ArrayInit, StructInit  varint child count, each child's id
//   every other operator   the ids of its children (as many as its arity, at
//                 most 2, no count)
// What the records do not hold goes, when the lookup names an extra-data
// manager, to its group "expression" under the expression's id, only when it
// is not the default: the cast kind of DynamicCast and of the unary operators
// rebuilt by their arity, the primitive kind of AnnotationPrimitive, the index
// of Parameter and CalleeParameter (varints), the name of UnboundReference
// (text). Without an entry (or without the manager) they read as 0 and empty.
// The temporary binding is not stored (the graph reader binds again). A type
// that differs from what the factory gives is set afterwards, so every
// expression comes back with the type it had.
//
// Errors: more than two children where no count is written is the internal
// error "count == 0 || count == 1 || count == 2"; a missing required child is
// the internal error "expr != NULL"; an unknown operator, a symbol or type
// missing where one is required, literals without their terminator and an
// extra-data entry that does not decode for its operator raise IOException
// "Bad data".
class C_ExpressionStorageManager final : public C_StandardStorageManager<IR::Expression>,
                                         public ExtraDataSource {
public:
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::string_view kExtraDataGroup = "expression";

    // `core` is the expression manager (required, "core_"); a reference is
    // taken. The lookup must define the type and the three symbol storage
    // managers ("StorageManagerLookup must define type" / "... symbol") and
    // outlive this manager.
    C_ExpressionStorageManager(IR::ExpressionManager* core, StorageManagerLookup* lookup);

    std::string_view GetExtraDataGroup() const override { return kExtraDataGroup; }
    void WriteExtraData(ExtraDataSink& sink) override;

protected:
    ~C_ExpressionStorageManager() override;

    bool GetDependencies(IR::Expression* expr, std::vector<IR::Expression*>& dependencies) override;
    void WriteObject(Utility::BinaryWriter& writer, IR::Expression* expr) override;
    IR::Expression* ReadObject(Utility::BinaryReader& reader) override;
    std::uint32_t OrdinalOf(const IR::Expression* expr) const override {
        return expr->GetOrdinal();
    }

private:
    // What the expression being read carries beyond its record.
    struct ExtraFields {
        IR::CastKind castKind{};
        IR::PrimitiveKind primitiveKind{};
        std::uint64_t parameterIndex = 0;
        std::string name;
    };
    ExtraFields ReadExtraFields(IR::Operator kind) const;
    IR::Expression* ReadChild(Utility::BinaryReader& reader);
    IR::Type* ReadType(Utility::BinaryReader& reader);

    IR::ExpressionManager* core_;
    StorageManagerLookup* lookup_;
};

}  // namespace Qor::IO
