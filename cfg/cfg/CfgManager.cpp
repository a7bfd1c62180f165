/*
 * Builds and copies control-flow graphs through the CfgManager interface. A C_CfgManager holds the
 * managers its graphs are made with, sharing those the caller passes and making the rest, and
 * hands them to each Cfg it creates. Each Add method makes a node whose successor slots are sized
 * by kind and start null, fills in its expressions or operands, and appends it to the graph. The
 * caller wires the edges, except for a call, whose return and unwind nodes are wired in by
 * AddCall. FinishCfg compacts a built graph and binds temporaries over all its expression trees,
 * and CloneCfg rebuilds a graph node by node in id order before it copies the edges.
 */
#include "cfg/cfg/CfgManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cfg/cfg/CfgCompaction.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/suppress/SuppressionManager.h"
#include "cfg/symbol/Auxiliary.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/Type.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

class C_CfgManager final : public Utility::C_ReferenceCounted<CfgManager> {
public:
    C_CfgManager(TypeManager* typeManager, ExpressionManager* expressionManager,
                 SuppressionManager* suppressionManager, Auxiliary* auxiliary);

    Cfg* CreateCfg(std::string_view functionName) override;
    Cfg* CloneCfg(Cfg* cfg) override;
    Cfg* FinishCfg(Cfg* cfg) override;
    CfgNode* AddDeclaration(Cfg* cfg, Symbol* variable) override;
    CfgNode* AddStaticDeclarationBegin(Cfg* cfg, Symbol* variable) override;
    CfgNode* AddStaticDeclarationEnd(Cfg* cfg) override;
    CfgNode* AddCall(Cfg* cfg, Symbol* function) override;
    CfgNode* AddBranch(Cfg* cfg, Expression* condition) override;
    CfgNode* AddSwitch(Cfg* cfg, Expression* expression) override;
    CfgNode* AddExpression(Cfg* cfg, Expression* expression) override;
    CfgNode* AddReturn(Cfg* cfg, Expression* expression) override;
    CfgNode* AddThrow(Cfg* cfg, Expression* expression, Type* type) override;
    CfgNode* AddCatchBegin(Cfg* cfg, Type* type) override;
    CfgNode* AddCatchEnd(Cfg* cfg) override;
    CfgNode* AddNop(Cfg* cfg) override;
    std::size_t Compact(Cfg* cfg) override;
    TypeManager* GetTypeManager() override { return typeManager_.get(); }
    ExpressionManager* GetExpressionManager() override { return expressionManager_.get(); }
    SuppressionManager* GetSuppressionManager() override { return suppressionManager_.get(); }
    Auxiliary* GetAuxiliary() override { return auxiliary_; }
    LocationManager* GetLocationManager() override { return locationManager_.get(); }

private:
    // Private, so no code outside the class can delete a C_CfgManager directly or make one on the
    // stack.
    ~C_CfgManager() override;

    static CfgNodeHandle MakeNode(Cfg* cfg, CfgNodeKind kind);
    static CfgNode* Add(Cfg* cfg, CfgNodeKind kind, Expression* expression = nullptr);
    static void RecordThrownType(CfgNode* node, Type* type);

    Utility::RefPtr<TypeManager> typeManager_;
    Utility::RefPtr<SuppressionManager> suppressionManager_;
    Utility::RefPtr<LocationManager> locationManager_;
    Utility::RefPtr<SymbolManager>
        localSymbolManager_;  // made here when no expression manager is given
    Utility::RefPtr<ExpressionManager> expressionManager_;
    // Set only when the caller passes no auxiliary; auxiliary_ then points into it.
    std::unique_ptr<Auxiliary> ownedAuxiliary_;
    Auxiliary* auxiliary_ = nullptr;
};

// Each manager the caller passes is shared, and each missing one is made here and adopted. The
// location manager is always made here.
C_CfgManager::C_CfgManager(TypeManager* typeManager, ExpressionManager* expressionManager,
                           SuppressionManager* suppressionManager, Auxiliary* auxiliary) {
    typeManager_ = typeManager != nullptr
                       ? Utility::RefPtr<TypeManager>::Share(typeManager)
                       : Utility::RefPtr<TypeManager>::Adopt(CreateTypeManager());
    suppressionManager_ =
        suppressionManager != nullptr
            ? Utility::RefPtr<SuppressionManager>::Share(suppressionManager)
            : Utility::RefPtr<SuppressionManager>::Adopt(CreateSuppressionManager());
    locationManager_ = Utility::RefPtr<LocationManager>::Adopt(CreateLocationManager());
    // auxiliary_ must be set before the local symbol manager below, because that manager is
    // created with it.
    if (auxiliary == nullptr) {
        ownedAuxiliary_ = std::make_unique<Auxiliary>();
        auxiliary = ownedAuxiliary_.get();
    }
    auxiliary_ = auxiliary;

    SymbolManager* symbols = typeManager_->GetSymbolManager();
    // A given expression manager is wired into the type manager's symbol manager. Without one, a
    // local symbol manager is made and attached to the type manager, and an expression manager is
    // built over the type manager and both symbol managers.
    if (expressionManager != nullptr) {
        expressionManager_ = Utility::RefPtr<ExpressionManager>::Share(expressionManager);
        symbols->SetExpressionManager(expressionManager);
    } else {
        localSymbolManager_ =
            Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager(auxiliary_));
        typeManager_->AttachLocalSymbolManager(localSymbolManager_.get());
        expressionManager_ = Utility::RefPtr<ExpressionManager>::Adopt(
            CreateExpressionManager(typeManager_.get(), symbols, localSymbolManager_.get()));
    }
}

// The explicit resets run before any member is destroyed. Left to member order, ownedAuxiliary_,
// declared last, would go first, and the local symbol manager made with it would outlive it.
C_CfgManager::~C_CfgManager() {
    // Release in dependency order: expressions refer to symbols and types.
    expressionManager_.reset();
    localSymbolManager_.reset();
    locationManager_.reset();
    suppressionManager_.reset();
    typeManager_.reset();
}

// The node is not in the graph yet; it gets one null successor slot for each edge its kind starts
// with.
CfgNodeHandle C_CfgManager::MakeNode(Cfg* cfg, CfgNodeKind kind) {
    RUK_ASSERT(cfg != NULL);
    CfgNodeHandle node = cfg->MakeNode(kind);
    node->successors_.resize(GetInitialSuccessorCount(kind));
    return node;
}

// For kinds with at most one expression: a null expression leaves expressions_ empty, and AddNode
// returns the node, now owned by the graph.
CfgNode* C_CfgManager::Add(Cfg* cfg, CfgNodeKind kind, Expression* expression) {
    auto node = MakeNode(cfg, kind);
    if (expression != nullptr) {
        node->expressions_.push_back(expression);
    }
    return cfg->AddNode(std::move(node));
}

// A null type records nothing. A named type is kept as its symbol in operands_, inserted at the
// upper bound to keep the list sorted by pointer, after any equal entries. An unnamed type goes
// into the details.
void C_CfgManager::RecordThrownType(CfgNode* node, Type* type) {
    if (type == nullptr) {
        return;
    }
    if (Symbol* name = type->GetSymbol()) {
        auto& operands = node->operands_;
        operands.insert(std::upper_bound(operands.begin(), operands.end(), name), name);
    } else {
        node->EditDetails().thrownType = type;
    }
}

Cfg* C_CfgManager::CreateCfg(std::string_view functionName) {
    Utility::RefPtr<Cfg> cfg = Utility::RefPtr<Cfg>::Adopt(
        new Cfg(expressionManager_.get(), typeManager_.get(), suppressionManager_.get(),
                locationManager_.get(), functionName));
    // Room for the three fixed nodes. Adopt took the only reference, so if an addition still
    // throws, the handle releases the half-built graph.
    cfg->ReserveNodes(3);
    Add(cfg.get(), CfgNodeKind::Entry);
    Add(cfg.get(), CfgNodeKind::Exit);
    Add(cfg.get(), CfgNodeKind::ExceptionExit);
    Cfg* result = cfg.get();
    result->AddRef();
    return result;  // the handle drops its reference; the caller owns the one left
}

// Only parameters, locals, temporaries and the return variable may be declared; the symbol becomes
// the node's operand.
CfgNode* C_CfgManager::AddDeclaration(Cfg* cfg, Symbol* variable) {
    RUK_ASSERT(variable);
    RUK_ASSERT(variable->IsParameter() || variable->IsLocal() || variable->IsTemporary() ||
               variable->IsReturn());
    auto node = MakeNode(cfg, CfgNodeKind::Declaration);
    node->operands_.push_back(variable);
    return cfg->AddNode(std::move(node));
}

// Unlike AddDeclaration, this accepts a symbol of any storage kind.
CfgNode* C_CfgManager::AddStaticDeclarationBegin(Cfg* cfg, Symbol* variable) {
    RUK_ASSERT(variable);
    auto node = MakeNode(cfg, CfgNodeKind::StaticDeclarationBegin);
    node->operands_.push_back(variable);
    return cfg->AddNode(std::move(node));
}

CfgNode* C_CfgManager::AddStaticDeclarationEnd(Cfg* cfg) {
    return Add(cfg, CfgNodeKind::StaticDeclarationEnd);
}

CfgNode* C_CfgManager::AddCall(Cfg* cfg, Symbol* function) {
    // All three nodes are made before any is added: a failure on the way
    // destroys the ones already made and leaves the graph as it was.
    auto call = MakeNode(cfg, CfgNodeKind::Call);
    if (function != nullptr) {
        call->operands_.push_back(function);
    }
    // details_ is held through a pointer, so this reference stays usable after the handle is moved
    // into the graph.
    CfgNodeDetails& details = call->EditDetails();
    auto returnNode = MakeNode(cfg, CfgNodeKind::CallReturn);
    auto unwindNode = MakeNode(cfg, CfgNodeKind::CallUnwind);
    // CloneCfg follows this link back from a return or unwind node to its call.
    returnNode->callNode_ = call.get();
    unwindNode->callNode_ = call.get();
    cfg->ReserveNodes(3);  // the three additions below cannot fail for lack of room
    CfgNode* added = cfg->AddNode(std::move(call));
    CfgNode* addedReturn = cfg->AddNode(std::move(returnNode));
    CfgNode* addedUnwind = cfg->AddNode(std::move(unwindNode));
    try {
        // Slot 0 leads to the return node and slot 1 to the unwind node. SetSuccessor also updates
        // the predecessor lists and may throw; the three nodes are then dropped again.
        cfg->SetSuccessor(added, 0, addedReturn);
        cfg->SetSuccessor(added, 1, addedUnwind);
    } catch (...) {
        cfg->DiscardLastNodes(3);
        throw;
    }
    // The number is given only once the edges are in place, so a failed add uses up no number.
    details.callNumber = ++cfg->callCounter_;
    return added;
}

CfgNode* C_CfgManager::AddBranch(Cfg* cfg, Expression* condition) {
    return Add(cfg, CfgNodeKind::Branch, condition);
}

CfgNode* C_CfgManager::AddSwitch(Cfg* cfg, Expression* expression) {
    return Add(cfg, CfgNodeKind::Switch, expression);
}

CfgNode* C_CfgManager::AddExpression(Cfg* cfg, Expression* expression) {
    return Add(cfg, CfgNodeKind::Expression, expression);
}

CfgNode* C_CfgManager::AddReturn(Cfg* cfg, Expression* expression) {
    return Add(cfg, CfgNodeKind::Return, expression);
}

CfgNode* C_CfgManager::AddThrow(Cfg* cfg, Expression* expression, Type* type) {
    auto node = MakeNode(cfg, CfgNodeKind::Throw);
    if (expression != nullptr) {
        node->expressions_.push_back(expression);
    }
    RecordThrownType(node.get(), type);
    return cfg->AddNode(std::move(node));
}

CfgNode* C_CfgManager::AddCatchBegin(Cfg* cfg, Type* type) {
    auto node = MakeNode(cfg, CfgNodeKind::CatchBegin);
    RecordThrownType(node.get(), type);
    return cfg->AddNode(std::move(node));
}

CfgNode* C_CfgManager::AddCatchEnd(Cfg* cfg) {
    return Add(cfg, CfgNodeKind::CatchEnd);
}

CfgNode* C_CfgManager::AddNop(Cfg* cfg) {
    auto node = MakeNode(cfg, CfgNodeKind::Nop);
    // A nop carries the nopped flag from the moment it is made.
    node->flags_ |= kNodeNopped;
    return cfg->AddNode(std::move(node));
}

std::size_t C_CfgManager::Compact(Cfg* cfg) {
    RUK_ASSERT(cfg != NULL);
    return CompactCfg(*cfg);
}

Cfg* C_CfgManager::FinishCfg(Cfg* cfg) {
    RUK_ASSERT(cfg != NULL);
    // Compaction runs before the roots are gathered, so the walk below sees the compacted node
    // list.
    CompactCfg(*cfg);
    // Every expression tree of the graph takes part, counted first, then bound
    // in the same order. A call's trees are its arguments.
    std::vector<Expression*> roots;
    for (CfgNode* node : cfg->GetNodes()) {
        // A call with arguments gives only its argument trees. A call with none falls through and
        // gives its expressions_ like any other node.
        if (node->IsCall() && !node->Details().arguments.empty()) {
            for (const CallArgument& argument : node->Details().arguments) {
                if (argument.expression != nullptr) {
                    roots.push_back(argument.expression);
                }
            }
            continue;
        }
        for (Expression* expression : node->expressions_) {
            if (expression != nullptr) {
                roots.push_back(expression);
            }
        }
    }
    TemporaryBinding binding(*cfg->GetExpressionManager());
    for (Expression* root : roots) {
        binding.Count(root);
    }
    for (Expression* root : roots) {
        binding.Bind(root);
    }
    // The same graph comes back with no reference added, so the caller's count is unchanged.
    return cfg;
}

Cfg* C_CfgManager::CloneCfg(Cfg* source) {
    RUK_ASSERT(source != NULL);
    // CreateCfg hands over one reference, which Adopt takes; if any later step throws, the handle
    // releases the partial clone.
    Utility::RefPtr<Cfg> clone = Utility::RefPtr<Cfg>::Adopt(CreateCfg(source->GetFunctionName()));
    Cfg* cfg = clone.get();
    cfg->text_ = source->text_;
    if (source->GetSymbol() != nullptr && source->GetSymbol()->GetType() != nullptr) {
        cfg->SetType(source->GetSymbol()->GetType());
    }
    cfg->formals_ = source->formals_;
    cfg->returnVariable_ = source->returnVariable_;
    cfg->SetInTry(source->IsInTry());

    // Locations and suppressions belong to the managers of the graph that refers
    // to them: re-intern them when the clone's managers are other ones.
    LocationManager* locations = cfg->GetLocationManager();
    const bool sameLocations = locations == source->GetLocationManager();
    auto location = [&](const Location* l) -> const Location* {
        // When both graphs use the same manager, the pointer is reused; otherwise an equal
        // location is made in the clone's manager from the file, line and column.
        if (l == nullptr || sameLocations) {
            return l;
        }
        return locations->MakeLocation(l->fileName, l->line, l->column);
    };
    SuppressionManager* suppressions = cfg->GetSuppressionManager();
    const bool sameSuppressions = suppressions == source->GetSuppressionManager();
    auto suppression = [&](const Suppression* s) -> const Suppression* {
        if (s == nullptr || sameSuppressions) {
            return s;
        }
        return suppressions->Intern(s);
    };
    cfg->SetCurrentLocation(location(source->GetCurrentLocation()));
    cfg->SetCurrentSuppression(suppression(source->GetCurrentSuppression()));

    const std::vector<CfgNode*>& from = source->GetNodes();
    std::vector<CfgNode*> copyOf(from.size(), nullptr);
    // Ids are visited in increasing order, and return and unwind nodes rely on this: their call
    // must have a lower id, so that its copy, with its own return and unwind nodes, already
    // exists.
    for (std::size_t id = 0; id < from.size(); ++id) {
        CfgNode* node = from[id];
        if (!(node && cfg)) {
            RUK_FAIL("node && cfg");
        }
        CfgNode* copy = nullptr;
        switch (node->GetKind()) {
            case CfgNodeKind::Entry:
                // The three fixed nodes already exist from CreateCfg and are reused, not added.
                copy = cfg->GetEntry();
                break;
            case CfgNodeKind::Exit:
                copy = cfg->GetExit();
                break;
            case CfgNodeKind::ExceptionExit:
                copy = cfg->GetExceptionExit();
                break;
            case CfgNodeKind::Call:
                // AddCall also makes the copy's return and unwind nodes; the source's return and
                // unwind nodes are mapped to these below and are not added again.
                copy = AddCall(cfg, node->GetTarget());
                break;
            case CfgNodeKind::CallReturn:
            case CfgNodeKind::CallUnwind: {
                const CfgNode* call = node->GetCallNode();
                std::uint64_t callId = call != nullptr ? call->GetId() : from.size();
                if (!(callId < from.size())) {
                    RUK_FAIL("callId < cfg->nodes.size()");
                }
                CfgNode* callCopy = copyOf[callId];
                if (!(callCopy != nullptr && callCopy->IsCall())) {
                    RUK_FAIL("cfg->nodes[callId]->IsCall()");
                }
                if (node->IsCallReturn()) {
                    copy = callCopy->GetReturnNode();
                } else {
                    copy = callCopy->GetUnwindNode();
                    if (!(copy != nullptr && copy->IsCallUnwind())) {
                        RUK_FAIL("cfg->nodes[callId+2]->IsCallUnwind()");
                    }
                }
                break;
            }
            case CfgNodeKind::Declaration:
                copy = AddDeclaration(cfg, node->GetVariable());
                break;
            case CfgNodeKind::StaticDeclarationBegin:
                copy = AddStaticDeclarationBegin(cfg, node->GetVariable());
                break;
            case CfgNodeKind::StaticDeclarationEnd:
                copy = AddStaticDeclarationEnd(cfg);
                break;
            case CfgNodeKind::Throw:
                // The remaining kinds are made empty; their expressions, operands and details are
                // copied after the switch and overwrite whatever the add put there.
                copy = AddThrow(cfg, nullptr, nullptr);
                break;
            case CfgNodeKind::CatchBegin:
                copy = AddCatchBegin(cfg, nullptr);
                break;
            case CfgNodeKind::CatchEnd:
                copy = AddCatchEnd(cfg);
                break;
            case CfgNodeKind::Branch:
                copy = AddBranch(cfg, nullptr);
                break;
            case CfgNodeKind::Switch:
                copy = AddSwitch(cfg, nullptr);
                break;
            case CfgNodeKind::Expression:
                copy = AddExpression(cfg, nullptr);
                break;
            case CfgNodeKind::Return:
                copy = AddReturn(cfg, nullptr);
                break;
            case CfgNodeKind::Nop:
                copy = AddNop(cfg);
                break;
            default:
                RUK_FAIL("!\"Cannot clone unknown cfgnode kind\"");
        }
        RUK_ASSERT(copy != NULL && copy->GetKind() == node->GetKind());
        copyOf[id] = copy;
        // Flags are replaced as a whole, so the nopped flag that AddNop set stays only if the
        // source node had it.
        copy->flags_ = node->flags_;
        copy->topoId_ = node->topoId_;
        copy->location_ = location(node->location_);
        copy->suppression_ = suppression(node->suppression_);
        // The expression and operand pointers are shared with the source, not deep-copied.
        copy->expressions_ = node->expressions_;
        copy->operands_ = node->operands_;
        // Text, conditions, call details and thrown type; only a call has a number.
        copy->details_ =
            node->details_ != nullptr ? std::make_unique<CfgNodeDetails>(*node->details_) : nullptr;
    }
    // AddCall advanced the clone's counter once per call, but each copied call carries the
    // source's number in its copied details, so the counter is set to the source's value.
    cfg->callCounter_ = source->callCounter_;

    // Edges by id, once every node exists; a switch first gets its slots.
    for (std::size_t id = 0; id < from.size(); ++id) {
        const CfgNode* node = from[id];
        CfgNode* copy = copyOf[id];
        // Slots are only ever added here, never removed.
        if (copy->successors_.size() < node->successors_.size()) {
            copy->successors_.resize(node->successors_.size(), nullptr);
        }
        for (std::size_t slot = 0; slot < node->successors_.size(); ++slot) {
            CfgNode* target = node->successors_[slot];
            // Only a target that is the source's node at its own id is mapped to its copy. Any
            // other pointer, whether null or from another graph, is stored unchanged, and
            // SetSuccessor then records no predecessor for it.
            if (target != nullptr && target->GetCfg() == source && target->GetId() < from.size() &&
                from[target->GetId()] == target) {
                target = copyOf[target->GetId()];
            }
            // Every slot is set, including those AddCall already wired, so the copy ends up with
            // exactly the source's edges.
            cfg->SetSuccessor(copy, slot, target);
        }
    }
    // Once the clone handle drops its reference, the caller holds the one taken here.
    cfg->AddRef();
    return cfg;
}

// A null argument makes the new manager create its own manager or auxiliary of that kind.
CfgManager* CreateCfgManager(TypeManager* typeManager, ExpressionManager* expressionManager,
                             SuppressionManager* suppressionManager, Auxiliary* auxiliary) {
    return new C_CfgManager(typeManager, expressionManager, suppressionManager, auxiliary);
}

}  // namespace Qor::IR
