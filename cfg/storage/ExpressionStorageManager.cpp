/*
 * Serializes the expressions of one expression manager and rebuilds them on read. GetDependencies
 * requests each expression's types and symbol from their own storage managers and hands its
 * children to the base class as dependencies. WriteObject then writes a record: the operator, the
 * type's id and operands that depend on the operator. WriteExtraData puts the values a record
 * leaves out into the extra-data group, keyed by the expression's position in the write order plus
 * one. ReadObject decodes the same layout and fetches the current id's extra fields before its
 * operands, then builds each expression through the manager's factories and restores the stored
 * type last.
 */
#include "cfg/storage/ExpressionStorageManager.h"

#include <bit>
#include <cstring>
#include <string>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SymbolReference.h"
#include "cfg/symbol/Symbol.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

using IR::Expression;
using IR::Operator;

namespace {

// Every malformed-input path in this file ends here, so all of them raise the same IOException
// message.
[[noreturn]] void BadData() {
    throw Utility::IOException("Bad data");
}

// Operators whose expressions carry a cast kind: the unary operators rebuilt
// by their arity, and DynamicCast.
bool HasCastKind(Operator kind) {
    // The listed operators keep other payload (a primitive kind, a symbol or a type operand), so
    // they are excluded explicitly whatever their arity. WriteExtraFields and ReadExtraFields both
    // call this, which keeps them agreeing on which entries hold a cast kind.
    switch (kind) {
        case Operator::DynamicCast:
            return true;
        case Operator::AnnotationPrimitive:
        case Operator::Dot:
        case Operator::Arrow:
        case Operator::CatchTest:
        case Operator::StaticTypeId:
            return false;
        default:
            return IR::GetArity(kind) == 1;
    }
}

// A required child id that resolves to null fails as an internal assertion rather than as Bad
// data.
void RequireChild(const Expression* expr) {
    if (!(expr != NULL)) {
        RUK_FAIL("expr != NULL");
    }
}

}  // namespace

C_ExpressionStorageManager::C_ExpressionStorageManager(IR::ExpressionManager* core,
                                                       StorageManagerLookup* lookup)
    : C_StandardStorageManager<Expression>("expression", kVersion), core_(core), lookup_(lookup) {
    RUK_ASSERT(core_);
    RUK_ASSERT(lookup_);
    // The results are discarded: these calls only make the lookup check, at construction, that it
    // defines the type and the three symbol storage managers.
    lookup_->GetTypeStorageManager();
    lookup_->GetSymbolStorageManager(IR::SymbolPartition::Type);
    lookup_->GetSymbolStorageManager(IR::SymbolPartition::Global);
    lookup_->GetSymbolStorageManager(IR::SymbolPartition::Local);
    // The reference taken here is dropped by the destructor's Release.
    core_->AddRef();
}

C_ExpressionStorageManager::~C_ExpressionStorageManager() {
    core_->Release();
}

bool C_ExpressionStorageManager::GetDependencies(Expression* expr,
                                                 std::vector<Expression*>& dependencies) {
    // Only the types and the symbol are requested from the other managers; the children are
    // appended so that this manager gives them ids before the parent that names them.
    ObjectStorageManager<IR::Type>* types = lookup_->GetTypeStorageManager();
    types->Request(expr->GetType());
    types->Request(expr->GetTypeOperand());
    RequestSymbol(*lookup_, expr->GetSymbol());
    const Utility::CheckedSpan<Expression*> children = expr->GetChildren();
    dependencies.insert(dependencies.end(), children.begin(), children.end());
    return false;
}

void C_ExpressionStorageManager::WriteObject(Utility::BinaryWriter& writer, Expression* expr) {
    const IR::ExpressionRecord& r = expr->Record();
    ObjectStorageManager<IR::Type>* types = lookup_->GetTypeStorageManager();
    auto writeChild = [&](std::size_t i) {
        writer.WriteVarint(IdOf(Utility::CheckedSpan<Expression*>(r.children)[i]));
    };
    writer.WriteVarint(static_cast<std::uint32_t>(r.kind));
    // The type id comes before every operator's payload, and ReadObject reads it before its
    // switch.
    writer.WriteVarint(types->IdOf(r.type));
    switch (r.kind) {
        case Operator::Constant:
            writer.WriteFlag(r.hasIntegerValue);
            if (r.hasIntegerValue) {
                writer.WriteSigned(r.integerValue);
            } else {
                // The shift by 8 * i takes byte i, lowest first, so the eight bytes are
                // little-endian whatever the host's byte order; ReadObject reassembles them from
                // byte 7 down.
                std::uint64_t bits = std::bit_cast<std::uint64_t>(r.floatValue);
                for (int i = 0; i < 8; ++i) {
                    writer.WriteByte(static_cast<std::uint8_t>(bits >> (8 * i)));
                }
            }
            return;
        case Operator::String:
            // The length counts the terminating 0 byte: "ab" writes 3, then 'a', 'b', 0. The
            // reader rejects a payload whose last byte is not 0.
            writer.WriteVarint(r.stringValue.size() + 1);
            writer.WriteBytes(r.stringValue.data(), r.stringValue.size());
            writer.WriteByte(0);
            return;
        case Operator::WideString: {
            // The length is in bytes and includes the 0 unit, so two units write 6, then each unit
            // low byte first.
            writer.WriteVarint(2 * r.wideStringValue.size() + 2);
            for (char16_t unit : r.wideStringValue) {
                writer.WriteByte(static_cast<std::uint8_t>(unit & 0xff));
                writer.WriteByte(static_cast<std::uint8_t>(unit >> 8));
            }
            writer.WriteByte(0);
            writer.WriteByte(0);
            return;
        }
        case Operator::Field:
        case Operator::Symbol:
            WriteSymbolReference(writer, *lookup_, r.symbol, true);
            return;
        case Operator::StaticTypeId:
            writer.WriteVarint(types->IdOf(r.typeOperand));
            return;
        case Operator::Dot:
        case Operator::Arrow:
            writeChild(0);
            WriteSymbolReference(writer, *lookup_, r.symbol, true);
            return;
        case Operator::CatchTest:
        case Operator::DynamicCast:
            writeChild(0);
            writer.WriteVarint(types->IdOf(r.typeOperand));
            return;
        case Operator::Question:
            writeChild(0);
            writeChild(1);
            writeChild(2);
            return;
        case Operator::ArrayInit:
        case Operator::StructInit:
            // Only these two operators write a count, because their number of children is not
            // fixed by the operator's arity.
            writer.WriteVarint(r.children.size());
            for (std::size_t i = 0; i < r.children.size(); ++i) {
                writeChild(i);
            }
            return;
        default:
            break;
    }
    // Every other operator is rebuilt by its arity on read, so its child count must equal that
    // arity and no count is written.
    std::size_t count = r.children.size();
    RUK_ASSERT(count == 0 || count == 1 || count == 2);
    RUK_ASSERT(count == static_cast<std::size_t>(IR::GetArity(r.kind)));
    for (std::size_t i = 0; i < count; ++i) {
        writeChild(i);
    }
}

namespace {

// What the record of `r` does not hold, as its extra-data entry; empty when
// every such value is at its default.
void WriteExtraFields(Utility::BinaryWriter& writer, const IR::ExpressionRecord& r) {
    // Each case writes at most one value, which is what ReadExtraFields decodes for the same
    // operator. A value at its default writes nothing, so no entry is added and the value reads
    // back as the default.
    switch (r.kind) {
        case Operator::AnnotationPrimitive:
            if (r.primitiveKind != IR::PrimitiveKind{}) {
                writer.WriteVarint(static_cast<std::uint32_t>(r.primitiveKind));
            }
            return;
        case Operator::Parameter:
        case Operator::CalleeParameter:
            if (r.parameterIndex != 0) {
                writer.WriteVarint(r.parameterIndex);
            }
            return;
        case Operator::UnboundReference:
            if (!r.name.empty()) {
                writer.WriteText(r.name);
            }
            return;
        default:
            if (HasCastKind(r.kind) && r.castKind != IR::CastKind{}) {
                writer.WriteVarint(static_cast<std::uint32_t>(r.castKind));
            }
            return;
    }
}

}  // namespace

// Ids are i + 1 for the i-th expression of the write order, which ascend as Add requires.
// ReadExtraFields looks entries up by GetCurrent(), so both must name the same expression.
void C_ExpressionStorageManager::WriteExtraData(ExtraDataSink& sink) {
    const std::vector<Expression*>& order = GetWriteOrder();
    Utility::MemoryBinaryWriter fields;  // one expression's at a time
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The buffer is cleared for each expression, so a size of zero means that expression gets
        // no entry.
        fields.Clear();
        WriteExtraFields(fields, order[i]->Record());
        if (fields.GetSize() != 0) {
            sink.Add(i + 1, std::span(fields.GetData(), fields.GetSize()));
        }
    }
}

// Maps a varint id back to an expression this manager has already read.
Expression* C_ExpressionStorageManager::ReadChild(Utility::BinaryReader& reader) {
    return ObjectOf(reader.ReadVarint());
}

// The id is resolved by the type storage manager, not by this one.
IR::Type* C_ExpressionStorageManager::ReadType(Utility::BinaryReader& reader) {
    return lookup_->GetTypeStorageManager()->ObjectOf(reader.ReadVarint());
}

C_ExpressionStorageManager::ExtraFields C_ExpressionStorageManager::ReadExtraFields(
    Operator kind) const {
    // With no extra-data manager, or no entry for the current id, every field stays at the default
    // the struct gives it.
    ExtraFields extra;
    if (lookup_->extraDataStorageManager_ == nullptr) {
        return extra;
    }
    std::optional<std::span<const std::uint8_t>> bytes =
        lookup_->extraDataStorageManager_->Find(kExtraDataGroup, GetCurrent());
    if (!bytes) {
        return extra;
    }
    Utility::MemoryBinaryReader fields(bytes->data(), bytes->size());
    // An entry must decode as exactly one value of the kind its operator stores. An operator that
    // stores nothing there, or bytes left over after the value, is Bad data.
    switch (kind) {
        case Operator::AnnotationPrimitive:
            extra.primitiveKind = static_cast<IR::PrimitiveKind>(fields.ReadVarint32());
            break;
        case Operator::Parameter:
        case Operator::CalleeParameter:
            extra.parameterIndex = fields.ReadVarint();
            break;
        case Operator::UnboundReference:
            extra.name = fields.ReadText();
            break;
        default:
            if (!HasCastKind(kind)) {
                BadData();  // nothing of this operator is kept beyond its record
            }
            extra.castKind = static_cast<IR::CastKind>(fields.ReadVarint32());
            break;
    }
    if (fields.GetRemaining() != 0) {
        BadData();
    }
    return extra;
}

Expression* C_ExpressionStorageManager::ReadObject(Utility::BinaryReader& reader) {
    std::uint32_t kindValue = reader.ReadVarint32();
    // Operator values outside the enumeration are rejected before the cast below.
    if (kindValue >= IR::kOperatorCount) {
        BadData();
    }
    const auto kind = static_cast<Operator>(kindValue);
    IR::Type* type = ReadType(reader);
    // The extra fields are read before the operands, so an entry present for an operator that
    // stores none fails before any factory runs.
    ExtraFields extra = ReadExtraFields(kind);
    IR::ExpressionManager& em = *core_;
    auto requiredChild = [&] {
        Expression* child = ReadChild(reader);
        RequireChild(child);
        return child;
    };
    auto requiredSymbol = [&] {
        IR::Symbol* symbol = ReadSymbolReference(reader, *lookup_, true);
        if (symbol == nullptr) {
            BadData();
        }
        return symbol;
    };
    Expression* expr = nullptr;
    switch (kind) {
        case Operator::Constant: {
            if (reader.ReadFlag()) {
                expr = em.MakeIntegerConstant(reader.ReadSigned(), type);
            } else {
                // Request(8) yields the raw bytes. The loop runs from byte 7 down, so byte 0 ends
                // up lowest, which undoes WriteObject's order.
                const std::uint8_t* bytes = reader.Request(8);
                std::uint64_t bits = 0;
                for (int i = 7; i >= 0; --i) {
                    bits = (bits << 8) | bytes[i];
                }
                // The float factory takes no type; the stored type is applied at the end of this
                // method if it differs.
                expr = em.MakeFloatConstant(std::bit_cast<double>(bits));
            }
            break;
        }
        case Operator::String: {
            std::uint64_t length = reader.ReadVarint();
            std::string text;
            reader.ReadChars(text, length);
            // Empty text or a missing final 0 byte is Bad data. The terminator is dropped before
            // the string is made, so length 3 with 'a', 'b', 0 yields "ab".
            if (text.empty() || text.back() != '\0') {
                BadData();
            }
            text.pop_back();
            expr = em.MakeString(text);
            break;
        }
        case Operator::WideString: {
            std::uint64_t length = reader.ReadVarint();
            std::string bytes;
            reader.ReadChars(bytes, length);
            // The payload needs an even length of at least 2 that ends in a 0 unit. Length 6 gives
            // 6 / 2 - 1 = 2 units.
            if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[bytes.size() - 1] != '\0' ||
                bytes[bytes.size() - 2] != '\0') {
                BadData();
            }
            Utility::WideString text(bytes.size() / 2 - 1, u'\0');
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Each unit is its low byte OR its high byte shifted left by 8. The casts to
                // uint8_t stop a negative char from sign-extending into the unit.
                text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
            }
            expr = em.MakeWideString(text);
            break;
        }
        case Operator::Field:
            expr = em.MakeField(requiredSymbol());
            break;
        case Operator::Symbol:
            expr = em.MakeSymbol(requiredSymbol());
            break;
        case Operator::StaticTypeId: {
            IR::Type* operand = ReadType(reader);
            // A type operand is required here; a missing one is Bad data.
            if (operand == nullptr) {
                BadData();
            }
            expr = em.MakeStaticTypeId(operand);
            break;
        }
        case Operator::Dot:
        case Operator::Arrow: {
            // The child is read into a variable before the symbol, matching the write order.
            // Putting both calls in one argument list would leave their order of evaluation
            // unspecified.
            Expression* object = requiredChild();
            expr = em.MakeMemberAccess(kind, object, requiredSymbol(), type);
            break;
        }
        case Operator::CatchTest: {
            Expression* operand = requiredChild();
            expr = em.MakeCatchTest(operand, ReadType(reader));
            break;
        }
        case Operator::DynamicCast: {
            Expression* operand = requiredChild();
            // A nonzero cast kind from the extra data also selects the unary factory, even when a
            // target type is present.
            IR::Type* target = ReadType(reader);
            // Made by the dynamic-cast factory when it names its target type,
            // otherwise by the unary one.
            expr = target != nullptr && extra.castKind == IR::CastKind{}
                       ? em.MakeDynamicCast(operand, target)
                       : em.MakeUnary(kind, operand, type, extra.castKind);
            break;
        }
        case Operator::Question: {
            // These are separate statements so the three children are read in the order they were
            // written.
            Expression* condition = requiredChild();
            Expression* thenValue = requiredChild();
            Expression* elseValue = requiredChild();
            expr = em.MakeQuestion(condition, thenValue, elseValue);
            break;
        }
        case Operator::ArrayInit:
        case Operator::StructInit: {
            std::uint64_t count = reader.ReadVarint();
            // The count is checked against the reader before any element is read. Elements, unlike
            // required children, are not checked for null.
            reader.CheckCount(count);
            std::vector<Expression*> elements;
            for (std::uint64_t i = 0; i < count; ++i) {
                elements.push_back(ReadChild(reader));
            }
            expr = kind == Operator::ArrayInit ? em.MakeArrayInit(elements, type)
                                               : em.MakeStructInit(elements, type);
            break;
        }
        // These operators hold nothing beyond their type in the record. Parameter, CalleeParameter
        // and UnboundReference take their payload from the extra fields.
        case Operator::Nop:
            expr = em.MakeNop();
            break;
        case Operator::CurrentException:
            expr = em.MakeCurrentException();
            break;
        case Operator::Parameter:
            expr = em.MakeParameter(extra.parameterIndex, type);
            break;
        case Operator::CalleeParameter:
            expr = em.MakeCalleeParameter(extra.parameterIndex, type);
            break;
        case Operator::InexpressiblePrimitive:
            expr = em.MakeInexpressible(type);
            break;
        case Operator::ReturnValue:
            expr = em.MakeReturnValue(type);
            break;
        case Operator::UnboundReference:
            expr = em.MakeUnboundReference(extra.name, type);
            break;
        case Operator::AnnotationPrimitive: {
            // This operator was written by the arity path, so its one child id is all its record
            // holds; its primitive kind comes from the extra fields.
            expr = em.MakeAnnotationPrimitive(extra.primitiveKind, requiredChild());
            break;
        }
        default:
            // Operators rebuilt by their arity: one child through the unary
            // factory (with its cast kind), two through the binary one.
            if (IR::GetArity(kind) == 1) {
                expr = em.MakeUnary(kind, requiredChild(), type, extra.castKind);
            } else {
                // The left child is read first, in its own statement, to keep the written order.
                Expression* left = requiredChild();
                Expression* right = requiredChild();
                expr = em.MakeBinary(kind, left, right, type);
            }
            break;
    }
    // A factory may give a type other than the stored one; resetting it here means every
    // expression ends with the type it was written with.
    if (expr->GetType() != type) {
        em.SetType(expr, type);
    }
    return expr;
}

}  // namespace Qor::IO
