#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/storage/ExtraDataStorageManager.h"
#include "cfg/storage/StandardStorageManager.h"

namespace Qor::IR {
class CfgManager;
}

namespace Qor::IO {

class StorageManagerLookup;

// Stores finished graphs (section "cfg", one object per graph). Symbols,
// types, expressions, suppressions and locations inside a graph are written
// as ids of their own storage managers.
//
// Graph record: the version text "Cfg.21029"; the function (symbol reference:
// tag byte 0 none, 1 local, 2 global, then the id); the graph's text; the
// formals (count, then one symbol reference each); the return variable
// (symbol reference); the call counter; the tag "<NODES>", the node count and
// one node record per node in id order; the tag "<EDGES>" and per node its
// slot count and per slot the target's id, or the all-ones 64-bit value for
// an empty slot.
//
// Node record: kind (byte); flag bits 0 to 3 (one byte each); suppression id;
// location id; then by kind: Entry its preconditions, Exit its
// postconditions; Call the target (symbol reference), the id of GetFunction(),
// the call kind, the argument count and per argument its kind (byte) and
// expression id, the call number, its preconditions and postconditions;
// CallReturn, Branch, Expression and Return the id of
// their expression (0 for none); Declaration and StaticDeclarationBegin the
// variable (symbol reference); Throw the thrown expression's id (0 for a
// rethrow) and the thrown type's id; CatchBegin the caught type's id; Switch
// the switched expression's id, the number of cases (slots after the default)
// and each case label's id; Nop its text and its slot count; nothing for the
// other kinds. A condition list is a count and per condition its name (text),
// its expression count and ids, and the ids of its t, I, B and C parts; with
// conditions not stored the count is 0. The text of a node is stored only for
// Nop nodes.
//
// Failure postconditions of calls are not in the record: when the lookup
// names an extra-data manager they go to its group "cfg" under the graph's
// id, as the number of calls that have any and per call its node id and its
// condition list. A graph without an entry reads with none.
//
// Reading makes a new graph through the graph manager's managers and node
// factories, binds its temporaries and numbers it (EnsureTopoIds).
//
// Errors: a stored version other than "Cfg.21029" raises IOException
// `Incompatible Cfg version "<read>", expecting "Cfg.21029"`; data that does
// not decode raises "Bad data" or "End of file"; a graph read back that breaks
// a graph invariant is an internal error. Writing: an EndScope node ("TODO"),
// a Call without a target ("node->GetFunction()") or with its return and
// unwind nodes out of place, an edge leaving the graph ("edges within Cfg"),
// and a symbol of a kind that cannot be referred to (!"Unknown symbol kind")
// are internal errors.
class C_CfgStorageManager final : public C_StandardStorageManager<IR::Cfg>, public ExtraDataSource {
public:
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::string_view kExtraDataGroup = "cfg";
    static constexpr std::string_view kVersionText = "Cfg.21029";

    // `cfg` is the graph manager whose managers read graphs are made with
    // (required, "cfg_"); a reference is taken. The lookup must define every
    // storage manager a graph refers to and outlive this manager.
    C_CfgStorageManager(IR::CfgManager* cfg, StorageManagerLookup* lookup);

    void SetStoreConditions(bool on) { storeConditions_ = on; }

    // One graph record. WriteCfg requires the graph and everything it refers
    // to be requested. ReadCfg reads into a graph that has no nodes yet
    // ("Reading only works for empty Cfg").
    void WriteCfg(Utility::BinaryWriter& writer, IR::Cfg* cfg);
    void ReadCfg(Utility::BinaryReader& reader, IR::Cfg* cfg);

    void EndRead() override;

    std::string_view GetExtraDataGroup() const override { return kExtraDataGroup; }
    void WriteExtraData(ExtraDataSink& sink) override;

protected:
    ~C_CfgStorageManager() override;

    bool GetDependencies(IR::Cfg* cfg, std::vector<IR::Cfg*>& dependencies) override;
    void WriteObject(Utility::BinaryWriter& writer, IR::Cfg* cfg) override;
    IR::Cfg* ReadObject(Utility::BinaryReader& reader) override;

private:
    void RequestConditions(const std::vector<IR::Condition>& conditions);
    void WriteConditions(Utility::BinaryWriter& writer, const std::vector<IR::Condition>& list);
    void ReadConditions(Utility::BinaryReader& reader, std::vector<IR::Condition>& list);
    void WriteNode(Utility::BinaryWriter& writer, IR::CfgNode* node);
    void ReadNode(Utility::BinaryReader& reader, IR::Cfg* cfg, std::uint64_t i);
    // Applies the extra-data entry of the graph being read, if any.
    void ReadExtraData(IR::Cfg* cfg);
    IR::Symbol* ReadVersionAndFunction(Utility::BinaryReader& reader);
    void ReadRest(Utility::BinaryReader& reader, IR::Cfg* cfg, IR::Symbol* function);
    std::uint64_t ExpressionId(const IR::Expression* expr) const;
    IR::Expression* ReadExpression(Utility::BinaryReader& reader) const;

    IR::CfgManager* cfg_;
    StorageManagerLookup* lookup_;
    bool storeConditions_ = true;
    std::vector<Utility::RefPtr<IR::Cfg>> readGraphs_;
    // Nop nodes of the graph being read, with the slot count their records give.
    std::unordered_map<const IR::CfgNode*, std::uint64_t> nopSlots_;
};

}  // namespace Qor::IO
