/*
 * Serializes control-flow graphs to a binary record and rebuilds them, writing each referenced
 * symbol, type, expression, suppression and location as an id from its own storage manager found
 * through the lookup. GetDependencies first requests all of those objects so their ids exist;
 * WriteCfg then emits the header, one record per node in id order, and the edges, while failure
 * postconditions go out separately through WriteExtraData. Reading follows the same order:
 * ReadRest makes nodes through the graph manager's factories, applies the extra data, links edges,
 * validates, binds temporaries and numbers the graph. nopSlots_ carries Nop slot counts from the
 * node pass to the edge pass.
 */
#include "cfg/storage/CfgStorageManager.h"

#include <limits>
#include <memory>
#include <string>

#include "cfg/cfg/CfgManager.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "cfg/storage/SymbolReference.h"
#include "cfg/suppress/Suppression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

using IR::Cfg;
using IR::CfgNode;
using IR::CfgNodeKind;
using IR::Expression;

namespace {

// Marks an empty successor slot under <EDGES>; the reader tests for it before the range check
// against the node count, so it never reaches nodes[].
constexpr std::uint64_t kNullSlot = std::numeric_limits<std::uint64_t>::max();
// The smallest node record: kind, four flags, suppression id, location id.
constexpr std::uint64_t kMinNodeRecord = 7;
// The smallest condition: name, expression count and four part ids.
constexpr std::uint64_t kMinCondition = 6;

// Shared failure for stored data that decodes but does not fit together, such as a missing call
// record, a Nop slot mismatch or a graph without its three fixed nodes.
[[noreturn]] void BadData() {
    throw Utility::IOException("Bad data");
}

}  // namespace

// The graph manager is held with its own reference for as long as this manager lives; the matching
// Release is in the destructor.
C_CfgStorageManager::C_CfgStorageManager(IR::CfgManager* cfg, StorageManagerLookup* lookup)
    : C_StandardStorageManager<Cfg>("cfg", kVersion), cfg_(cfg), lookup_(lookup) {
    RUK_ASSERT(cfg_);
    RUK_ASSERT(lookup_);
    cfg_->AddRef();
}

// Read graphs are dropped before the graph manager is released, so they go while the manager whose
// managers built them is still referenced.
C_CfgStorageManager::~C_CfgStorageManager() {
    readGraphs_.clear();
    cfg_->Release();
}

// Graphs made by ReadObject stay alive only through readGraphs_, so after EndRead the pointers
// ReadObject returned rely on other owners.
void C_CfgStorageManager::EndRead() {
    C_StandardStorageManager::EndRead();
    readGraphs_.clear();
}

// Id of an expression in the expression storage manager; the expression must have been requested
// beforehand, as GetDependencies does.
std::uint64_t C_CfgStorageManager::ExpressionId(const Expression* expr) const {
    return lookup_->GetExpressionStorageManager()->IdOf(expr);
}

Expression* C_CfgStorageManager::ReadExpression(Utility::BinaryReader& reader) const {
    // Inverse of ExpressionId: one varint read and mapped back to the expression object.
    return lookup_->GetExpressionStorageManager()->ObjectOf(reader.ReadVarint());
}

// ---------------------------------------------------------------- requesting

void C_CfgStorageManager::RequestConditions(const std::vector<IR::Condition>& conditions) {
    // Mirrors WriteConditions, which writes a count of 0 when conditions are off, so no condition
    // expression needs an id.
    if (!storeConditions_) {
        return;
    }
    ObjectStorageManager<Expression>* expressions = lookup_->GetExpressionStorageManager();
    for (const IR::Condition& c : conditions) {
        for (Expression* e : c.expressions) {
            expressions->Request(e);
        }
        expressions->Request(c.tPart);
        expressions->Request(c.iPart);
        expressions->Request(c.bPart);
        expressions->Request(c.cPart);
    }
}

// Requests every object a graph record will name, in the same per-kind split WriteNode uses, so
// each IdOf and symbol reference at write time finds an id. It adds no graph to the dependency
// list and returns false.
bool C_CfgStorageManager::GetDependencies(Cfg* cfg, std::vector<Cfg*>&) {
    ObjectStorageManager<Expression>* expressions = lookup_->GetExpressionStorageManager();
    ObjectStorageManager<IR::Type>* types = lookup_->GetTypeStorageManager();
    ObjectStorageManager<const IR::Suppression>* suppressions =
        lookup_->GetSuppressionStorageManager();
    ObjectStorageManager<const IR::Location>* locations = lookup_->GetLocationStorageManager();

    RequestSymbol(*lookup_, cfg->symbol_);
    for (Expression* formal : cfg->formals_) {
        // Null formals are passed on as a null symbol, which WriteCfg also writes for them.
        RequestSymbol(*lookup_, formal != nullptr ? formal->GetSymbol() : nullptr);
    }
    if (cfg->returnVariable_ != nullptr) {
        RequestSymbol(*lookup_, cfg->returnVariable_->GetSymbol());
    }
    for (CfgNode* node : cfg->nodes_) {
        suppressions->Request(node->suppression_);
        locations->Request(node->location_);
        switch (node->GetKind()) {
            case CfgNodeKind::Entry:
                RequestConditions(node->Details().preconditions);
                break;
            case CfgNodeKind::Exit:
                RequestConditions(node->Details().postconditions);
                break;
            case CfgNodeKind::Call: {
                RUK_ASSERT(node->GetFunction());
                RequestSymbol(*lookup_, node->GetTarget());
                expressions->Request(node->GetFunction());
                for (const IR::CallArgument& argument : node->Details().arguments) {
                    expressions->Request(argument.expression);
                }
                RequestConditions(node->Details().preconditions);
                RequestConditions(node->Details().postconditions);
                // Failure postconditions are requested here although WriteNode does not write
                // them, because WriteExtraData later writes their expression ids.
                RequestConditions(node->Details().failurePostconditions);
                break;
            }
            case CfgNodeKind::Declaration:
            case CfgNodeKind::StaticDeclarationBegin:
                RequestSymbol(*lookup_, node->GetVariable());
                break;
            case CfgNodeKind::Throw:
            case CfgNodeKind::CatchBegin:
                types->Request(node->GetThrownType());
                break;
            default:
                break;
        }
        // All of a node's own expressions are requested, including the call function and argument
        // copies kept in a call node's list.
        for (Expression* e : node->expressions_) {
            expressions->Request(e);
        }
    }
    return false;
}

// ------------------------------------------------------------------- writing

void C_CfgStorageManager::WriteConditions(Utility::BinaryWriter& writer,
                                          const std::vector<IR::Condition>& list) {
    // A count of 0 keeps the record readable by ReadConditions, which then yields an empty list.
    if (!storeConditions_) {
        writer.WriteVarint(0);
        return;
    }
    writer.WriteVarint(list.size());
    for (const IR::Condition& c : list) {
        writer.WriteText(c.name);
        writer.WriteVarint(c.expressions.size());
        for (const Expression* e : c.expressions) {
            writer.WriteVarint(ExpressionId(e));
        }
        writer.WriteVarint(ExpressionId(c.tPart));
        writer.WriteVarint(ExpressionId(c.iPart));
        writer.WriteVarint(ExpressionId(c.bPart));
        writer.WriteVarint(ExpressionId(c.cPart));
    }
}

// Writes one node record; the field order per kind must match ReadNode exactly, since nothing
// marks where a field ends.
void C_CfgStorageManager::WriteNode(Utility::BinaryWriter& writer, CfgNode* node) {
    const CfgNodeKind kind = node->GetKind();
    if (kind == CfgNodeKind::EndScope) {
        RUK_FAIL("TODO");
    }
    writer.WriteByte(static_cast<std::uint8_t>(kind));
    // Only flag bits 0 to 3 are stored, one flag each; for example flags 0b0101 write 1, 0, 1, 0.
    for (int bit = 0; bit < 4; ++bit) {
        writer.WriteFlag((node->flags_ >> bit) & 1);
    }
    writer.WriteVarint(lookup_->GetSuppressionStorageManager()->IdOf(node->suppression_));
    writer.WriteVarint(lookup_->GetLocationStorageManager()->IdOf(node->location_));
    switch (kind) {
        case CfgNodeKind::Entry:
            WriteConditions(writer, node->Details().preconditions);
            break;
        case CfgNodeKind::Exit:
            WriteConditions(writer, node->Details().postconditions);
            break;
        case CfgNodeKind::ExceptionExit:
        case CfgNodeKind::CallUnwind:
        case CfgNodeKind::StaticDeclarationEnd:
        case CfgNodeKind::CatchEnd:
            break;
        case CfgNodeKind::Call: {
            RUK_ASSERT(node->GetFunction());
            CfgNode* returnNode = node->GetSuccessor(0);
            CfgNode* unwindNode = node->GetSuccessor(1);
            // The reader finds a call's return and unwind nodes by distance (id + 1 and id + 2),
            // so any other layout cannot be written.
            if (returnNode == nullptr || returnNode->GetId() != 1 + node->GetId()) {
                RUK_FAIL("node->GetReturnNode()->GetId() == 1 + node->GetId()");
            }
            if (unwindNode == nullptr || unwindNode->GetId() != 2 + node->GetId()) {
                RUK_FAIL("node->GetUnwindNode()->GetId() == 2 + node->GetId()");
            }
            WriteSymbolReference(writer, *lookup_, node->GetTarget(), false);
            writer.WriteVarint(ExpressionId(node->GetFunction()));
            // Preconditions and postconditions follow the call number here; failure postconditions
            // are left to the extra data.
            writer.WriteVarint(node->Details().callKind);
            writer.WriteVarint(node->Details().arguments.size());
            for (const IR::CallArgument& argument : node->Details().arguments) {
                RUK_ASSERT(argument.kind <= 0xff);
                writer.WriteByte(static_cast<std::uint8_t>(argument.kind));
                writer.WriteVarint(ExpressionId(argument.expression));
            }
            writer.WriteVarint(node->Details().callNumber);
            WriteConditions(writer, node->Details().preconditions);
            WriteConditions(writer, node->Details().postconditions);
            break;
        }
        case CfgNodeKind::CallReturn:
        case CfgNodeKind::Branch:
        case CfgNodeKind::Expression:
        case CfgNodeKind::Return:
            writer.WriteVarint(ExpressionId(node->GetExpression()));
            break;
        case CfgNodeKind::Declaration:
        case CfgNodeKind::StaticDeclarationBegin:
            WriteSymbolReference(writer, *lookup_, node->GetVariable(), false);
            break;
        case CfgNodeKind::Throw:
            writer.WriteVarint(ExpressionId(node->GetExpression()));
            writer.WriteVarint(lookup_->GetTypeStorageManager()->IdOf(node->GetThrownType()));
            break;
        case CfgNodeKind::CatchBegin:
            writer.WriteVarint(lookup_->GetTypeStorageManager()->IdOf(node->GetThrownType()));
            break;
        case CfgNodeKind::Switch: {
            writer.WriteVarint(ExpressionId(node->GetExpression()));
            // Slot 0 is the default; each later slot holds a case whose label sits at the same
            // index in expressions_. For example three slots write a count of 2 and the labels at
            // indexes 1 and 2; a missing label is written as id 0.
            std::size_t slots = node->GetSuccessorCount();
            std::size_t cases = slots == 0 ? 0 : slots - 1;
            writer.WriteVarint(cases);
            for (std::size_t slot = 1; slot <= cases; ++slot) {
                const IR::CfgNodeExpressions& labels = node->expressions_;
                writer.WriteVarint(ExpressionId(slot < labels.size() ? labels[slot] : nullptr));
            }
            break;
        }
        case CfgNodeKind::Nop:
            writer.WriteText(node->Details().text);
            // The slot count is repeated under <EDGES>; the reader compares the two.
            writer.WriteVarint(node->GetSuccessorCount());
            break;
        case CfgNodeKind::EndScope:
            break;
    }
}

// Graph record in the order the header describes; ReadVersionAndFunction and ReadRest consume it
// field by field.
void C_CfgStorageManager::WriteCfg(Utility::BinaryWriter& writer, Cfg* cfg) {
    writer.WriteText(kVersionText);
    WriteSymbolReference(writer, *lookup_, cfg->symbol_, false);
    writer.WriteText(cfg->text_);
    writer.WriteVarint(cfg->formals_.size());
    for (const Expression* formal : cfg->formals_) {
        WriteSymbolReference(writer, *lookup_, formal != nullptr ? formal->GetSymbol() : nullptr,
                             false);
    }
    WriteSymbolReference(
        writer, *lookup_,
        cfg->returnVariable_ != nullptr ? cfg->returnVariable_->GetSymbol() : nullptr, false);
    writer.WriteVarint(cfg->callCounter_);

    const std::vector<CfgNode*>& nodes = cfg->nodes_;
    writer.WriteTag("<NODES>");
    writer.WriteVarint(nodes.size());
    for (CfgNode* node : nodes) {
        WriteNode(writer, node);
    }
    writer.WriteTag("<EDGES>");
    for (const CfgNode* node : nodes) {
        writer.WriteVarint(node->GetSuccessorCount());
        // Every slot is written, empty ones as kNullSlot, so slot positions survive the round
        // trip.
        for (const CfgNode* to : node->successors_) {
            if (to == nullptr) {
                writer.WriteVarint(kNullSlot);
                continue;
            }
            // A target counts as inside the graph only if it belongs to this graph and sits at its
            // own id in nodes_, the index the reader resolves.
            if (to->GetCfg() != cfg || to->GetId() >= nodes.size() || nodes[to->GetId()] != to) {
                RUK_FAIL("edges within Cfg");
            }
            writer.WriteVarint(to->GetId());
        }
    }
}

void C_CfgStorageManager::WriteObject(Utility::BinaryWriter& writer, Cfg* cfg) {
    WriteCfg(writer, cfg);
}

// ------------------------------------------------------------------- reading

void C_CfgStorageManager::ReadConditions(Utility::BinaryReader& reader,
                                         std::vector<IR::Condition>& list) {
    // Conditions are read whatever storeConditions_ is; with conditions off the writer stored a
    // count of 0, so nothing follows.
    std::uint64_t count = reader.ReadVarint();
    reader.CheckCount(count, kMinCondition);
    for (std::uint64_t i = 0; i < count; ++i) {
        IR::Condition c;
        c.name = reader.ReadText();
        std::uint64_t n = reader.ReadVarint();
        reader.CheckCount(n);
        for (std::uint64_t k = 0; k < n; ++k) {
            c.expressions.push_back(ReadExpression(reader));
        }
        c.tPart = ReadExpression(reader);
        c.iPart = ReadExpression(reader);
        c.bPart = ReadExpression(reader);
        c.cPart = ReadExpression(reader);
        list.push_back(std::move(c));
    }
}

// Rebuilds node i from its record; each record must yield the node whose id is i, which the
// assertion at the end checks.
void C_CfgStorageManager::ReadNode(Utility::BinaryReader& reader, Cfg* cfg, std::uint64_t i) {
    std::uint8_t kindValue = reader.ReadByte();
    if (kindValue >= IR::kCfgNodeKindCount ||
        static_cast<CfgNodeKind>(kindValue) == CfgNodeKind::EndScope) {
        RUK_FAIL("Read unknown node kind");
    }
    const auto kind = static_cast<CfgNodeKind>(kindValue);
    std::uint8_t flags = 0;
    for (int bit = 0; bit < 4; ++bit) {
        // Reassembles the four flag bits; for example flags read as 1, 0, 1, 0 give 5.
        flags = static_cast<std::uint8_t>(flags | (reader.ReadFlag() ? 1u << bit : 0u));
    }
    const IR::Suppression* suppression =
        lookup_->GetSuppressionStorageManager()->ObjectOf(reader.ReadVarint());
    const IR::Location* location =
        lookup_->GetLocationStorageManager()->ObjectOf(reader.ReadVarint());
    // Suppression, location and the in-try bit are set on the graph before the node is made, so
    // the factory calls below can pick them up for the new node.
    cfg->SetCurrentSuppression(suppression);
    cfg->SetCurrentLocation(location);
    cfg->SetInTry((flags & IR::kNodeInTry) != 0);

    IR::CfgManager& cm = *cfg_;
    std::vector<CfgNode*>& nodes = cfg->nodes_;
    CfgNode* node = nullptr;
    // Entry, Exit and ExceptionExit are made directly, with the slot count their kind starts with,
    // instead of through a graph-manager factory.
    auto addFixed = [&] {
        IR::CfgNodeHandle made = cfg->MakeNode(kind);
        made->successors_.resize(IR::GetInitialSuccessorCount(kind));
        return cfg->AddNode(std::move(made));
    };
    switch (kind) {
        case CfgNodeKind::Entry:
            node = addFixed();
            ReadConditions(reader, node->EditDetails().preconditions);
            break;
        case CfgNodeKind::Exit:
            node = addFixed();
            ReadConditions(reader, node->EditDetails().postconditions);
            break;
        case CfgNodeKind::ExceptionExit:
            node = addFixed();
            break;
        case CfgNodeKind::Call: {
            IR::Symbol* target = ReadSymbolReference(reader, *lookup_, false);
            Expression* function = ReadExpression(reader);
            std::uint32_t callKind = reader.ReadVarint32();
            std::uint64_t count = reader.ReadVarint();
            // Each argument needs at least its kind byte and one expression-id byte.
            reader.CheckCount(count, 2);
            std::vector<IR::CallArgument> arguments;
            for (std::uint64_t k = 0; k < count; ++k) {
                IR::CallArgument argument;
                argument.kind = reader.ReadByte();
                argument.expression = ReadExpression(reader);
                arguments.push_back(argument);
            }
            std::uint64_t callNumber = reader.ReadVarint();
            // AddCall also places the call's return node at id i + 1 and unwind node at id i + 2;
            // their own records later fill those nodes in place.
            node = cm.AddCall(cfg, target);
            IR::CfgNodeDetails& details = node->EditDetails();
            details.callKind = callKind;
            details.callNumber = callNumber;
            details.arguments = std::move(arguments);
            ReadConditions(reader, details.preconditions);
            ReadConditions(reader, details.postconditions);
            if (function != nullptr) {
                // As GetFunction() leaves it: the target, then the arguments.
                details.functionExpression = function;
                node->expressions_.assign(1, function);
                for (const IR::CallArgument& argument : details.arguments) {
                    if (argument.expression != nullptr) {
                        node->expressions_.push_back(argument.expression);
                    }
                }
            }
            break;
        }
        case CfgNodeKind::CallReturn:
        case CfgNodeKind::CallUnwind: {
            // Made with its call: fill the node already there.
            std::uint64_t distance = kind == CfgNodeKind::CallReturn ? 1 : 2;
            std::uint64_t callId = i - distance;  // wraps for i < distance
            // Checking callId against nodes.size() also rejects the wrapped value from the line
            // above, which is far larger than any node count.
            if (!(callId < nodes.size())) {
                RUK_FAIL("callId < cfg_->nodes.size()");
            }
            if (!nodes[callId]->IsCall()) {
                RUK_FAIL("cfg_->nodes[callId]->IsCall()");
            }
            if (kind == CfgNodeKind::CallReturn) {
                CfgNode* callReturn = callId + 1 < nodes.size() ? nodes[callId + 1] : nullptr;
                if (!(callReturn && callReturn->IsCallReturn())) {
                    RUK_FAIL("callReturn && callReturn->IsCallReturn()");
                }
                node = callReturn;
                // A stored id of 0 leaves the call-return node's expression list as AddCall made
                // it.
                if (Expression* e = ReadExpression(reader)) {
                    node->expressions_.assign(1, e);
                }
            } else {
                if (!(callId + 2 < nodes.size() && nodes[callId + 2]->IsCallUnwind())) {
                    RUK_FAIL("cfg_->nodes[callId+2]->IsCallUnwind()");
                }
                node = nodes[callId + 2];
            }
            // These nodes were made with the call's suppression and location, so their own stored
            // values replace them here.
            node->suppression_ = suppression;
            node->location_ = location;
            break;
        }
        case CfgNodeKind::Declaration:
            node = cm.AddDeclaration(cfg, ReadSymbolReference(reader, *lookup_, false));
            break;
        case CfgNodeKind::StaticDeclarationBegin:
            node = cm.AddStaticDeclarationBegin(cfg, ReadSymbolReference(reader, *lookup_, false));
            break;
        case CfgNodeKind::StaticDeclarationEnd:
            node = cm.AddStaticDeclarationEnd(cfg);
            break;
        case CfgNodeKind::Throw: {
            Expression* thrown = ReadExpression(reader);
            IR::Type* type = lookup_->GetTypeStorageManager()->ObjectOf(reader.ReadVarint());
            node = cm.AddThrow(cfg, thrown, type);
            break;
        }
        case CfgNodeKind::CatchBegin:
            node = cm.AddCatchBegin(
                cfg, lookup_->GetTypeStorageManager()->ObjectOf(reader.ReadVarint()));
            break;
        case CfgNodeKind::CatchEnd:
            node = cm.AddCatchEnd(cfg);
            break;
        case CfgNodeKind::Branch:
            node = cm.AddBranch(cfg, ReadExpression(reader));
            break;
        case CfgNodeKind::Expression:
            node = cm.AddExpression(cfg, ReadExpression(reader));
            break;
        case CfgNodeKind::Return:
            node = cm.AddReturn(cfg, ReadExpression(reader));
            break;
        case CfgNodeKind::Switch: {
            Expression* switched = ReadExpression(reader);
            std::uint64_t cases = reader.ReadVarint();
            reader.CheckCount(cases);
            std::vector<Expression*> labels;
            for (std::uint64_t k = 0; k < cases; ++k) {
                labels.push_back(ReadExpression(reader));
            }
            // Labels are all read before the switch is made; then the default slot comes first and
            // one case slot follows per label, matching the writer's slot order.
            node = cm.AddSwitch(cfg, switched);
            cfg->AddSwitchCase(node, nullptr, nullptr);  // the default
            for (Expression* label : labels) {
                cfg->AddSwitchCase(node, nullptr, label);
            }
            break;
        }
        case CfgNodeKind::Nop: {
            std::string text = reader.ReadText();
            std::uint64_t slots = reader.ReadVarint();
            // A read text that is empty leaves the node's text untouched.
            reader.CheckCount(slots);  // each slot takes a byte under <EDGES>
            node = cm.AddNop(cfg);
            if (!text.empty()) {
                node->EditDetails().text = std::move(text);
            }
            // The slots are made as their edges are read.
            nopSlots_[node] = slots;
            break;
        }
        case CfgNodeKind::EndScope:
            RUK_FAIL("Read unknown node kind");
    }
    // Holds for call-return and call-unwind records because AddCall placed them at the call id
    // plus one and two.
    RUK_ASSERT(node->GetId() == i);
    // The stored flags replace whatever the node got when made, including the in-try bit set
    // through SetInTry.
    node->flags_ = flags;
}

IR::Symbol* C_CfgStorageManager::ReadVersionAndFunction(Utility::BinaryReader& reader) {
    std::string version = reader.ReadText();
    // The version is the first field of each record, so a record from another format stops here
    // with both version texts in the message.
    if (version != kVersionText) {
        throw Utility::IOException("Incompatible Cfg version \"" + version + "\", expecting \"" +
                                   std::string(kVersionText) + "\"");
    }
    return ReadSymbolReference(reader, *lookup_, false);
}

void C_CfgStorageManager::ReadCfg(Utility::BinaryReader& reader, Cfg* cfg) {
    // ReadRest appends nodes and expects ids from 0, so a graph that already has nodes is refused.
    if (!cfg->nodes_.empty()) {
        RUK_FAIL("Reading only works for empty Cfg");
    }
    ReadRest(reader, cfg, ReadVersionAndFunction(reader));
}

void C_CfgStorageManager::ReadRest(Utility::BinaryReader& reader, Cfg* cfg, IR::Symbol* function) {
    IR::ExpressionManager& em = *cfg->GetExpressionManager();
    // A null function leaves the graph's symbol and typeSet_ as they were.
    if (function != nullptr) {
        cfg->symbol_ = function;
        cfg->typeSet_ = function->GetType() != nullptr;
    }
    cfg->SetText(reader.ReadText());
    std::uint64_t formals = reader.ReadVarint();
    reader.CheckCount(formals);
    for (std::uint64_t k = 0; k < formals; ++k) {
        IR::Symbol* formal = ReadSymbolReference(reader, *lookup_, false);
        // Formals and the return variable are rebuilt as symbol expressions through the graph's
        // own expression manager; a null formal is kept as a null entry.
        cfg->AddFormal(formal != nullptr ? em.MakeSymbol(formal) : nullptr);
    }
    if (IR::Symbol* returned = ReadSymbolReference(reader, *lookup_, false)) {
        cfg->SetReturnVariable(em.MakeSymbol(returned));
    }
    // The counter is only stored after the nodes are made, so whatever the node factories do to it
    // while reading is replaced by the stored value.
    std::uint64_t callCounter = reader.ReadVarint();

    // Cleared first, so entries from an earlier read, one that may have stopped with an exception,
    // cannot meet this graph's nodes.
    nopSlots_.clear();
    reader.ExpectTag("<NODES>");
    std::uint64_t nNodes = reader.ReadVarint();
    reader.CheckCount(nNodes, kMinNodeRecord);
    // The stored count is only passed on once CheckCount has accepted it.
    cfg->ExpectNodes(static_cast<std::size_t>(nNodes));
    for (std::uint64_t i = 0; i < nNodes; ++i) {
        ReadNode(reader, cfg, i);
    }
    if (cfg->nodes_.size() != nNodes) {
        BadData();  // a call whose return and unwind records are missing
    }
    // Extra data names calls by node id, so it can only be applied once every node exists.
    ReadExtraData(cfg);
    cfg->callCounter_ = callCounter;
    // Reset so that nodes added to the graph later do not inherit the last record's suppression,
    // location or in-try state.
    cfg->SetCurrentSuppression(nullptr);
    cfg->SetCurrentLocation(nullptr);
    cfg->SetInTry(false);

    reader.ExpectTag("<EDGES>");
    const std::vector<CfgNode*>& nodes = cfg->nodes_;
    for (CfgNode* from : nodes) {
        std::uint64_t slots = reader.ReadVarint();
        reader.CheckCount(slots);
        auto nop = nopSlots_.find(from);
        // The record's slot count for a Nop must match the one under <EDGES>; for example a record
        // giving 2 and edges giving 3 is rejected as bad data.
        if (nop != nopSlots_.end() && nop->second != slots) {
            BadData();
        }
        // Reading always adds a default slot to a switch, so a switch written with no slots at all
        // would gain one; it is removed here.
        if (slots == 0 && from->GetKind() == CfgNodeKind::Switch &&
            from->GetSuccessorCount() == 1) {
            from->successors_.clear();  // a switch that never got its default slot
        }
        for (std::uint64_t slot = 0; slot < slots; ++slot) {
            std::uint64_t to = reader.ReadVarint();
            // A Nop is made with no slots, so one slot is appended before each SetSuccessor fills
            // it.
            if (nop != nopSlots_.end()) {
                from->successors_.push_back(nullptr);
            }
            if (to == kNullSlot) {
                cfg->SetSuccessor(from, slot, nullptr);
                continue;
            }
            if (!(to < nNodes)) {
                RUK_FAIL("to < nNodes");
            }
            cfg->SetSuccessor(from, slot, nodes[to]);
        }
    }
    nopSlots_.clear();
    // Entry, Exit and ExceptionExit are only ever made from their own records, so a record set
    // without one of them is rejected before Validate.
    if (cfg->GetEntry() == nullptr || cfg->GetExit() == nullptr ||
        cfg->GetExceptionExit() == nullptr) {
        BadData();
    }
    cfg->Validate();

    // Bind temporaries as finishing a graph does: every expression tree of the
    // graph (a call's trees are its arguments), counted, then bound.
    std::vector<Expression*> roots;
    roots.reserve(nodes.size());
    for (CfgNode* node : nodes) {
        // A call's expressions_ holds the function followed by copies of its arguments, so only
        // the arguments are taken, keeping each root listed once.
        if (node->IsCall() && !node->Details().arguments.empty()) {
            for (const IR::CallArgument& argument : node->Details().arguments) {
                if (argument.expression != nullptr) {
                    roots.push_back(argument.expression);
                }
            }
            continue;
        }
        for (Expression* e : node->expressions_) {
            if (e != nullptr) {
                roots.push_back(e);
            }
        }
    }
    IR::TemporaryBinding binding(em);
    // Every root is counted before any is bound, so Bind sees the totals for the whole graph.
    for (Expression* root : roots) {
        binding.Count(root);
    }
    for (Expression* root : roots) {
        binding.Bind(root);
    }
    // Numbering runs last, after edges and bindings are complete.
    cfg->EnsureTopoIds();
}

void C_CfgStorageManager::WriteExtraData(ExtraDataSink& sink) {
    if (!storeConditions_) {
        return;
    }
    // Entries are keyed by a graph's position in write order plus one; for example the third graph
    // written, index 2, is stored under 3. ReadExtraData looks them up with GetCurrent() and
    // treats 0 as no entry.
    const std::vector<Cfg*>& order = GetWriteOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::vector<const CfgNode*> calls;
        for (const CfgNode* node : order[i]->nodes_) {
            if (node->IsCall() && !node->Details().failurePostconditions.empty()) {
                calls.push_back(node);
            }
        }
        if (calls.empty()) {
            continue;
        }
        Utility::MemoryBinaryWriter entry;
        entry.WriteVarint(calls.size());
        for (const CfgNode* call : calls) {
            // Node ids are valid keys because WriteCfg writes nodes in id order and the reader
            // rebuilds the same ids.
            entry.WriteVarint(call->GetId());
            WriteConditions(entry, call->Details().failurePostconditions);
        }
        sink.Add(i + 1, std::span(entry.GetData(), entry.GetSize()));
    }
}

void C_CfgStorageManager::ReadExtraData(Cfg* cfg) {
    // Without an extra-data manager, or with a current id of 0, there is no entry to look up, and
    // failure postconditions stay empty.
    if (lookup_->extraDataStorageManager_ == nullptr || GetCurrent() == 0) {
        return;
    }
    std::optional<std::span<const std::uint8_t>> bytes =
        lookup_->extraDataStorageManager_->Find(kExtraDataGroup, GetCurrent());
    if (!bytes) {
        return;
    }
    Utility::MemoryBinaryReader entry(bytes->data(), bytes->size());
    std::uint64_t calls = entry.ReadVarint();
    // Each call entry needs at least its node id and its condition count.
    entry.CheckCount(calls, 2);
    for (std::uint64_t k = 0; k < calls; ++k) {
        std::uint64_t id = entry.ReadVarint();
        // A call that already has failure postconditions means its id is listed twice in the
        // entry, which is rejected.
        if (id >= cfg->nodes_.size() || !cfg->nodes_[id]->IsCall() ||
            !cfg->nodes_[id]->Details().failurePostconditions.empty()) {
            BadData();
        }
        ReadConditions(entry, cfg->nodes_[id]->EditDetails().failurePostconditions);
    }
    // Bytes left over after the listed calls mean the entry does not match its count.
    if (entry.GetRemaining() != 0) {
        BadData();
    }
}

Cfg* C_CfgStorageManager::ReadObject(Utility::BinaryReader& reader) {
    IR::Symbol* function = ReadVersionAndFunction(reader);
    IR::CfgManager& cm = *cfg_;
    // The new graph is built with the graph manager's expression, type, suppression and location
    // managers, so the ids read resolve into objects those managers own; its name comes from the
    // function, or is empty when there is none.
    auto cfg = Utility::RefPtr<Cfg>::Adopt(new Cfg(
        cm.GetExpressionManager(), cm.GetTypeManager(), cm.GetSuppressionManager(),
        cm.GetLocationManager(), function != nullptr ? function->GetName() : std::string_view()));
    ReadRest(reader, cfg.get(), function);
    // The graph is kept in readGraphs_ because the returned raw pointer carries no reference of
    // its own.
    readGraphs_.push_back(cfg);
    return cfg.get();
}

}  // namespace Qor::IO
