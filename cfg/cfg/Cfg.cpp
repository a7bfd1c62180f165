/*
 * Builds, numbers and tears down a function's control-flow graph. The constructor resolves the
 * four managers, putting new ones where null was given, finds or makes the function's symbol, and
 * then takes one reference on each manager, which the destructor gives back. Nodes are made blank
 * from the graph's arena through MakeNode and join the graph through AddNode, which numbers them
 * by position and stamps the current location, suppression and in-try state; DiscardLastNodes
 * undoes the newest ones. Each change drops the loop and successor caches, while predecessor lists
 * are built from the successor lists on first use and dropped when they fall out of step.
 */
#include "cfg/cfg/Cfg.h"

#include <algorithm>
#include <utility>

#include "cfg/cfg/CfgLoopAnalysis.h"
#include "cfg/cfg/CfgSuccessorLists.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/suppress/SuppressionManager.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// Room for `extra` more elements, growing geometrically so that adding one
// element at a time stays amortised constant.
template <typename Vector>
void MakeRoom(Vector& v, std::size_t extra) {
    // Example: size 10, capacity 10, extra 1 gives reserve(max(11, 20)) = 20, so the next ten
    // single additions need no new allocation.
    if (v.capacity() - v.size() < extra) {
        v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
    }
}

// A manager the caller passed is shared; only when none was given is a new one made through `make`
// and adopted.
template <typename T>
Utility::RefPtr<T> ShareOrAdopt(T* given, T* (*make)()) {
    return given != nullptr ? Utility::RefPtr<T>::Share(given) : Utility::RefPtr<T>::Adopt(make());
}

// These wrappers give ShareOrAdopt a plain function of the exact shape T*() for each manager kind.
TypeManager* MakeTypeManager() {
    return CreateTypeManager();
}
SuppressionManager* MakeSuppressionManager() {
    return CreateSuppressionManager();
}
LocationManager* MakeLocationManager() {
    return CreateLocationManager();
}

}  // namespace

Cfg::Cfg(ExpressionManager* expressionManager, TypeManager* typeManager,
         SuppressionManager* suppressionManager, LocationManager* locationManager,
         std::string_view functionName) {
    // A given expression manager with no type manager supplies its own, so expressions and the
    // function symbol come from the same type manager.
    if (typeManager == nullptr && expressionManager != nullptr) {
        typeManager = expressionManager->GetTypeManager();
    }
    auto types = ShareOrAdopt(typeManager, &MakeTypeManager);
    auto suppressions = ShareOrAdopt(suppressionManager, &MakeSuppressionManager);
    auto locations = ShareOrAdopt(locationManager, &MakeLocationManager);
    Utility::RefPtr<ExpressionManager> expressions;
    if (expressionManager != nullptr) {
        expressions = Utility::RefPtr<ExpressionManager>::Share(expressionManager);
    } else {
        expressions = Utility::RefPtr<ExpressionManager>::Adopt(
            CreateExpressionManager(types.get(), types->GetSymbolManager(), nullptr));
    }

    SymbolManager* symbols = types->GetSymbolManager();
    // An existing function symbol of this name is reused; otherwise one is made with no type yet,
    // which SetType later replaces.
    symbol_ = symbols->Find(functionName, SymbolKind::Function);
    if (symbol_ == nullptr) {
        symbol_ = symbols->MakeFunction(functionName, nullptr, nullptr);
    }

    // Nothing below throws. The graph takes its own references; the local
    // handles drop theirs on return.
    typeManager_ = types.get();
    typeManager_->AddRef();
    expressionManager_ = expressions.get();
    expressionManager_->AddRef();
    suppressionManager_ = suppressions.get();
    suppressionManager_->AddRef();
    locationManager_ = locations.get();
    locationManager_->AddRef();
}

void CfgNodeGiveBack::operator()(CfgNode* node) const noexcept {
    cfg->GiveBackNode(node);
}

// Nodes and analysis caches go first, then one Release for each of the four AddRef calls made by
// the constructor.
Cfg::~Cfg() {
    nodes_.clear();
    nodeArena_.Clear();
    loops_.reset();
    successorLists_.reset();
    // The expression manager refers to the type manager: release it first.
    expressionManager_->Release();
    suppressionManager_->Release();
    locationManager_->Release();
    typeManager_->Release();
}

std::string_view Cfg::GetFunctionName() const {
    return symbol_ != nullptr ? symbol_->GetName() : std::string_view();
}

Expression* Cfg::GetVaList() const {
    // Example: formals (fmt, ap, "...") have size 3, the last name contains "...", so formals_[1],
    // which is ap, is returned.
    if (formals_.size() < 2) {
        return nullptr;
    }
    const Expression* last = formals_.back();
    if (last == nullptr || last->GetSymbol() == nullptr ||
        last->GetSymbol()->GetName().find("...") == std::string_view::npos) {
        return nullptr;
    }
    return formals_[formals_.size() - 2];
}

void Cfg::SetType(Type* functionType) {
    // A repeated call with the same type is a no-op; only a different type is an error.
    if (typeSet_) {
        if (symbol_->GetType() != functionType) {
            RUK_FAIL("!\"Cfg::SetType must be called exactly once\"");
        }
        return;
    }
    // The new symbol keeps the old symbol's name and context and adds the type.
    std::string name(GetFunctionName());
    symbol_ =
        typeManager_->GetSymbolManager()->MakeFunction(name, functionType, symbol_->GetContext());
    typeSet_ = true;
}

CfgNodeHandle Cfg::MakeNode(CfgNodeKind kind) {
    // The deleter is tied to this graph, so a dropped handle returns its node to this arena, and
    // AddNode can check that the node was made here.
    return CfgNodeHandle(nodeArena_.Make(kind, this), CfgNodeGiveBack{this});
}

CfgNode* Cfg::AddNode(CfgNodeHandle node) {
    RUK_ASSERT(node != nullptr);
    RUK_ASSERT(node.get_deleter().cfg == this);
    // Checks for a second Entry, Exit or ExceptionExit run before anything changes, so a failure
    // leaves the graph as it was.
    switch (node->kind_) {
        case CfgNodeKind::Entry:
            if (entry_ != nullptr) {
                RUK_FAIL("!\"Cfg cannot have multiple CfgEntry nodes\"");
            }
            break;
        case CfgNodeKind::Exit:
            if (exit_ != nullptr) {
                RUK_FAIL("!\"Cfg cannot have multiple CfgExit nodes\"");
            }
            break;
        case CfgNodeKind::ExceptionExit:
            if (exceptionExit_ != nullptr) {
                RUK_FAIL("!\"Cfg cannot have multiple CfgExceptionExit nodes\"");
            }
            break;
        default:
            break;
    }
    // Room in nodes_ and in the predecessor lists is made before any field is set, so the
    // push_back below cannot reallocate and fail midway.
    MakeRoom(nodes_, 1);
    if (predecessorsValid_) {
        nodePredecessors_.AddEmpty();
    }
    // Nothing below throws.
    node->cfg_ = this;
    // The id is the node's position in nodes_: with three nodes already present, the new node gets
    // id 2.
    node->id_ = nodes_.size();
    // The in-try flag is set or cleared to match the graph's current state, overriding whatever
    // the handle carried.
    node->flags_ = static_cast<std::uint8_t>(inTry_ ? (node->flags_ | kNodeInTry)
                                                    : (node->flags_ & ~kNodeInTry));
    node->location_ = currentLocation_;
    node->suppression_ = currentSuppression_;
    // Ownership passes from the handle to nodes_, whose storage stays in the arena until
    // GiveBackNode.
    CfgNode* added = node.release();
    nodes_.push_back(added);
    switch (added->kind_) {
        case CfgNodeKind::Entry:
            entry_ = added;
            break;
        case CfgNodeKind::Exit:
            exit_ = added;
            break;
        case CfgNodeKind::ExceptionExit:
            exceptionExit_ = added;
            break;
        default:
            break;
    }
    if (predecessorsValid_ && std::any_of(added->successors_.begin(), added->successors_.end(),
                                          [](const CfgNode* s) { return s != nullptr; })) {
        // Edges made before the node joined the graph: rebuild the lists on demand.
        InvalidatePredecessors();
    }
    InvalidateAnalyses();
    return added;
}

void Cfg::DiscardLastNodes(std::size_t count) {
    // Example: ten nodes and count 3 give first = 7, so ids 7 to 9 are removed.
    RUK_ASSERT(count <= nodes_.size());
    const std::size_t first = nodes_.size() - count;
    // Take every edge out first: the nodes may point at each other.
    for (std::size_t id = first; id < nodes_.size(); ++id) {
        CfgNode* node = nodes_[id];
        for (std::size_t slot = 0; slot < node->successors_.size(); ++slot) {
            if (node->successors_[slot] != nullptr) {
                // SetSuccessor keeps the predecessor lists of surviving targets in step as each
                // edge is taken out.
                SetSuccessor(node, slot, nullptr);
            }
        }
    }
    for (std::size_t id = first; id < nodes_.size(); ++id) {
        CfgNode* node = nodes_[id];
        // A discarded entry or exit must not stay reachable through the graph's singleton
        // pointers.
        if (node == entry_) {
            entry_ = nullptr;
        } else if (node == exit_) {
            exit_ = nullptr;
        } else if (node == exceptionExit_) {
            exceptionExit_ = nullptr;
        }
        GiveBackNode(node);
    }
    nodes_.resize(first);
    if (predecessorsValid_) {
        nodePredecessors_.Truncate(first);
    }
    InvalidateAnalyses();
}

void Cfg::ReserveNodes(std::size_t count) {
    MakeRoom(nodes_, count);
    // Predecessor lists are reserved only while valid; otherwise they are rebuilt at full size on
    // demand.
    if (predecessorsValid_) {
        nodePredecessors_.Reserve(count);
    }
}

void Cfg::InvalidateAnalyses() {
    loops_.reset();
    successorLists_.reset();
}

std::shared_ptr<const SuccessorLists> Cfg::GetSuccessorLists() {
    // Collected lazily; a caller still holding an older shared pointer keeps its copy after
    // InvalidateAnalyses resets this one.
    if (successorLists_ == nullptr) {
        successorLists_ = std::make_shared<const SuccessorLists>(CollectSuccessors(*this));
    }
    return successorLists_;
}

void Cfg::InvalidatePredecessors() {
    predecessorsValid_ = false;
    nodePredecessors_.Clear();
}

void Cfg::BuildPredecessors() {
    // The predecessor lists are derived from the cached successor lists, so building them may
    // first collect those.
    nodePredecessors_.Build(*GetSuccessorLists(), nodes_);
    predecessorsValid_ = true;
}

CfgNodeList Cfg::GetPredecessors(std::uint64_t id) {
    // Lists dropped by an edit are rebuilt here, before the bounds and size checks.
    if (!predecessorsValid_) {
        BuildPredecessors();
    }
    if (!(id < nodes_.size())) {
        RUK_FAIL("id < nodes.size()");
    }
    if (nodePredecessors_.size() != nodes_.size()) {
        RUK_FAIL("nodePredecessors.size() == nodes.size()");
    }
    return nodePredecessors_.Of(id);
}

}  // namespace Qor::IR
