#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace Qor::IR {
class Cfg;
class CfgManager;
class CfgNode;
class Expression;
struct Location;
class Symbol;
class Type;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

// One successor slot of a node, waiting to be pointed somewhere.
struct Hole {
    IR::CfgNode* node = nullptr;
    std::size_t slot = 0;
};

// A program point jumps may reach (a loop head, the code after a loop, a label,
// a handler). Until the point's first node exists, edges wait in `waiting`.
struct JumpTarget {
    IR::CfgNode* node = nullptr;
    std::vector<Hole> waiting;
};

// Builds one graph node by node through the graph manager's factories.
//
// The builder keeps the "current point": the successor slots that the next
// node receives. Making a linear node connects them to it and leaves its slot 0
// current; nodes that end a path (Branch, Switch, Return, Throw, Call) leave
// nothing current and hand their slots to the caller. An empty current point
// means the code is unreachable; nodes made there are removed when the graph is
// finished. Every node is stamped with the current location and, inside a
// compiler-generated region, with flag bit 3.
class GraphBuilder {
public:
    GraphBuilder(IR::CfgManager& manager, IR::Cfg& cfg);
    GraphBuilder(const GraphBuilder&) = delete;
    GraphBuilder& operator=(const GraphBuilder&) = delete;

    IR::Cfg& Graph() const { return cfg_; }

    bool IsReachable() const { return !pending_.empty(); }
    std::vector<Hole> TakePending();
    void AddPending(Hole hole) { pending_.push_back(hole); }
    void AddPending(const std::vector<Hole>& holes);

    void SetLocation(const IR::Location* location) { location_ = location; }
    const IR::Location* GetLocation() const { return location_; }
    void SetCompilerGenerated(bool generated) { generated_ = generated; }
    bool IsCompilerGenerated() const { return generated_; }

    // Linear nodes.
    IR::CfgNode* AddExpression(IR::Expression* expression);
    // `userCode` clears the compiler-generated mark for this node alone (a
    // variable the user declared inside generated machinery).
    IR::CfgNode* AddDeclaration(IR::Symbol* variable, bool userCode);
    IR::CfgNode* AddStaticDeclarationBegin(IR::Symbol* variable);
    IR::CfgNode* AddStaticDeclarationEnd();
    IR::CfgNode* AddCatchBegin(IR::Type* caughtType);
    IR::CfgNode* AddCatchEnd();

    // Path-ending nodes; their slots are left empty for the caller.
    IR::CfgNode* AddBranch(IR::Expression* condition);
    IR::CfgNode* AddSwitch(IR::Expression* expression);
    // Slot 0 goes to the Exit node.
    IR::CfgNode* AddReturn(IR::Expression* expression);
    IR::CfgNode* AddThrow(IR::Expression* expression, IR::Type* type);
    // A node with no successors: a point control never leaves.
    IR::CfgNode* AddDeadEnd();
    // The Call, CallReturn, CallUnwind triple; returns the Call. Its return and
    // unwind nodes are stamped like it; their slots are left empty.
    IR::CfgNode* AddCall(IR::Symbol* target);

    void Connect(Hole hole, IR::CfgNode* target);

    // Jump targets live as long as the builder.
    JumpTarget* NewTarget();
    void Jump(JumpTarget* target, const std::vector<Hole>& holes);
    void Jump(JumpTarget* target, Hole hole) { Jump(target, std::vector<Hole>{hole}); }
    // Makes the target the current point: edges waiting for it become current,
    // and its node becomes the next node made.
    void Bind(JumpTarget* target);
    // The target standing for the ExceptionExit node.
    JumpTarget* ExceptionExit() { return &exceptionExit_; }

    // Ends the graph: the current point and every target still without a node
    // lead to the Exit node (falling off the end of the function).
    void Finish();

private:
    IR::CfgNode* Place(IR::CfgNode* node, bool linear);

    IR::CfgManager& manager_;
    IR::Cfg& cfg_;
    std::vector<Hole> pending_;
    std::vector<JumpTarget*> awaiting_;
    std::deque<JumpTarget> targets_;
    JumpTarget exceptionExit_;
    const IR::Location* location_ = nullptr;
    bool generated_ = false;
};

// Marks the nodes made while it lives as compiler-generated (or as user code
// when `generated` is false), restoring the previous state afterwards.
class GeneratedRegion {
public:
    GeneratedRegion(GraphBuilder& builder, bool generated = true)
        : builder_(builder), previous_(builder.IsCompilerGenerated()) {
        builder_.SetCompilerGenerated(generated || previous_);
    }
    ~GeneratedRegion() { builder_.SetCompilerGenerated(previous_); }
    GeneratedRegion(const GeneratedRegion&) = delete;
    GeneratedRegion& operator=(const GeneratedRegion&) = delete;

private:
    GraphBuilder& builder_;
    bool previous_;
};

// Sets the builder's location while it lives (a null location keeps the current one).
class LocationScope {
public:
    LocationScope(GraphBuilder& builder, const IR::Location* location)
        : builder_(builder), previous_(builder.GetLocation()) {
        if (location != nullptr) {
            builder_.SetLocation(location);
        }
    }
    ~LocationScope() { builder_.SetLocation(previous_); }
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

private:
    GraphBuilder& builder_;
    const IR::Location* previous_;
};

}  // namespace Qor::FrontEnd
