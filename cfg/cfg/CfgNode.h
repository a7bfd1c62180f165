#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cfg/cfg/CfgNodeKind.h"
#include "cfg/cfg/Location.h"
#include "utility/CheckedSpan.h"
#include "utility/InlineVector.h"

namespace Qor::IR {

class Cfg;
class Expression;
class Suppression;
class Symbol;
class Type;

// Node flag bits.
enum CfgNodeFlag : std::uint8_t {
    kNodeNopped = 1,             // the node no longer does anything
    kNodeBuilderMark = 2,        // builder-set mark, stored with the node
    kNodeInTry = 4,              // created inside a __try block
    kNodeCompilerGenerated = 8,  // only compiler-generated code produced this node
};

// An annotation condition (preconditions and postconditions of functions and calls).
struct Condition {
    std::string name;
    std::vector<Expression*> expressions;
    Expression* tPart = nullptr;
    Expression* iPart = nullptr;
    Expression* bPart = nullptr;
    Expression* cPart = nullptr;
};

// Argument kinds of a Call: 0 the object of a member call, 2 the hidden return
// argument; other values are ordinary arguments.
constexpr std::uint32_t kArgumentThis = 0;
constexpr std::uint32_t kArgumentReturn = 2;
constexpr std::uint32_t kArgumentOrdinary = 1;

struct CallArgument {
    std::uint32_t kind = kArgumentOrdinary;
    Expression* expression = nullptr;
};

// What few nodes have: a call's kind, number, arguments and target
// expression, the annotation conditions of the entry, the exit and calls, a
// thrown type and a text. Kept apart so that the many nodes without them
// stay small.
struct CfgNodeDetails {
    std::string text;
    std::vector<Condition> preconditions;
    std::vector<Condition> postconditions;
    std::vector<Condition> failurePostconditions;
    std::vector<CallArgument> arguments;
    Type* thrownType = nullptr;
    Expression* functionExpression = nullptr;
    std::uint64_t callNumber = 0;
    std::uint32_t callKind = 0;
};

class CfgNode;

// A node's successor slots (most nodes have one or two) and expressions (most
// have one), kept in the node up to that.
using CfgNodeSuccessors = Utility::InlineVector<CfgNode*, 2>;
using CfgNodeExpressions = Utility::InlineVector<Expression*, 1>;

// A read-only view of nodes held by their graph (a node's predecessors),
// valid until the graph's edges or nodes change. Reading beyond the end stops
// the process.
class CfgNodeList {
public:
    using value_type = CfgNode*;
    using const_iterator = CfgNode* const*;
    using iterator = const_iterator;

    CfgNodeList() = default;
    CfgNodeList(CfgNode* const* data, std::size_t size) : nodes_(data, size) {}

    CfgNode* operator[](std::size_t index) const { return nodes_[index]; }
    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    const_iterator begin() const { return nodes_.begin(); }
    const_iterator end() const { return nodes_.end(); }
    std::vector<CfgNode*> ToVector() const { return nodes_.ToVector(); }

private:
    Utility::CheckedSpan<CfgNode*> nodes_;
};

// One node of a function's control-flow graph. Owned by its Cfg. The fields
// are public for the graph, its manager, builders and stored-graph readers;
// edges must be edited through the Cfg so predecessor lists stay in step.
class CfgNode {
public:
    CfgNode(CfgNodeKind kind, Cfg* cfg) : kind_(kind), cfg_(cfg) {}
    CfgNode(const CfgNode&) = delete;
    CfgNode& operator=(const CfgNode&) = delete;

    CfgNodeKind GetKind() const { return kind_; }
    Cfg* GetCfg() const { return cfg_; }
    std::uint64_t GetId() const { return id_; }
    std::uint64_t GetTopoId() const { return topoId_; }
    std::uint8_t GetFlags() const { return flags_; }
    std::size_t GetSuccessorCount() const { return successors_.size(); }
    // Null allowed; an index beyond the count raises std::out_of_range
    // ("invalid vector<T> subscript").
    CfgNode* GetSuccessor(std::size_t index) const {
        return Utility::CheckedAt(successors_, index);
    }
    // The node's predecessors, from the graph (built on first use).
    CfgNodeList GetPredecessors() const;
    std::size_t GetPredecessorCount() const { return GetPredecessors().size(); }
    bool IsCall() const { return kind_ == CfgNodeKind::Call; }
    bool IsCallReturn() const { return kind_ == CfgNodeKind::CallReturn; }
    bool IsCallUnwind() const { return kind_ == CfgNodeKind::CallUnwind; }
    CfgNode* GetReturnNode() const { return GetSuccessor(0); }
    CfgNode* GetUnwindNode() const { return GetSuccessor(1); }
    // For a Call: the Symbol expression of its target (cached; rebuilds the
    // expressions vector as target followed by the arguments), null when indirect.
    Expression* GetFunction();
    Expression* GetExpression() const { return expressions_.empty() ? nullptr : expressions_[0]; }
    // An index not below the size stops the process.
    Expression* GetExpression(std::size_t index) const {
        return Utility::CheckedSpan<Expression*>(expressions_)[index];
    }
    std::size_t GetExpressionCount() const { return expressions_.size(); }
    const CfgNodeExpressions& GetExpressions() const { return expressions_; }
    CfgNode* GetCallNode() const { return callNode_; }
    Utility::CheckedSpan<Condition> GetPreconditions() const { return Details().preconditions; }
    Utility::CheckedSpan<Condition> GetPostconditions() const { return Details().postconditions; }
    Utility::CheckedSpan<Condition> GetFailurePostconditions() const {
        return Details().failurePostconditions;
    }
    bool IsNopped() const { return (flags_ & kNodeNopped) != 0; }
    bool IsInTry() const { return (flags_ & kNodeInTry) != 0; }
    bool IsCompilerGenerated() const { return (flags_ & kNodeCompilerGenerated) != 0; }
    const Location* GetLocation() const { return location_; }
    const Suppression* GetSuppression() const { return suppression_; }
    const std::string& GetText() const { return Details().text; }

    // Declaration / StaticDeclarationBegin: the declared variable; Call: the target (or null).
    Symbol* GetVariable() const { return operands_.empty() ? nullptr : operands_[0]; }
    Symbol* GetTarget() const { return operands_.empty() ? nullptr : operands_[0]; }
    const std::vector<Symbol*>& GetOperands() const { return operands_; }
    // Throw / CatchBegin: the type of the first operand symbol, else the thrown type of
    // the details.
    Type* GetThrownType() const;
    std::uint32_t GetCallKind() const { return Details().callKind; }
    std::uint64_t GetCallNumber() const { return Details().callNumber; }
    const std::vector<CallArgument>& GetArguments() const { return Details().arguments; }

    // The node's details; all empty for a node that has none.
    const CfgNodeDetails& Details() const { return details_ != nullptr ? *details_ : kNoDetails; }
    // The node's details for changing, made when the node has none.
    CfgNodeDetails& EditDetails();

    // What the graph walks read sits together at the start of the node.
    CfgNodeKind kind_;
    std::uint8_t flags_ = 0;
    Cfg* cfg_;
    std::uint64_t id_ = 0;
    std::uint64_t topoId_ = 0;
    CfgNodeSuccessors successors_;
    CfgNode* callNode_ = nullptr;
    const Suppression* suppression_ = nullptr;
    const Location* location_ = nullptr;
    CfgNodeExpressions expressions_;
    std::vector<Symbol*> operands_;
    std::unique_ptr<CfgNodeDetails> details_;  // null: none

private:
    static inline const CfgNodeDetails kNoDetails{};
};

}  // namespace Qor::IR
