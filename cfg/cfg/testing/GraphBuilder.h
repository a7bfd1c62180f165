#pragma once

// A small helper for building graphs in tests and benchmarks: one manager and
// one graph, nodes by successor count, edges as lists. Header-only; uses the
// public graph interfaces only.

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "cfg/cfg/CfgManager.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR::Testing {

class GraphBuilder {
public:
    // Uses `manager` when given (taking a reference), else makes one.
    explicit GraphBuilder(std::string_view functionName = "f", CfgManager* manager = nullptr)
        : manager_(manager != nullptr ? Utility::RefPtr<CfgManager>::Share(manager)
                                      : Utility::RefPtr<CfgManager>::Adopt(CreateCfgManager())),
          cfg_(Utility::RefPtr<Cfg>::Adopt(manager_->CreateCfg(functionName))) {}

    CfgManager& Manager() const { return *manager_; }
    Cfg& Graph() const { return *cfg_; }
    CfgNode* Entry() const { return cfg_->GetEntry(); }
    CfgNode* Exit() const { return cfg_->GetExit(); }
    CfgNode* ExceptionExit() const { return cfg_->GetExceptionExit(); }

    // A node with `slots` empty successor slots: a Nop for 0, an Expression
    // for 1, a Branch for 2, a Switch with a default and slots - 1 unlabelled
    // cases for more.
    CfgNode* Node(std::size_t slots = 1) {
        switch (slots) {
            case 0:
                return manager_->AddNop(cfg_.get());
            case 1:
                return manager_->AddExpression(cfg_.get(), nullptr);
            case 2:
                return manager_->AddBranch(cfg_.get(), nullptr);
            default: {
                CfgNode* node = manager_->AddSwitch(cfg_.get(), nullptr);
                for (std::size_t i = 0; i < slots; ++i) {
                    cfg_->AddSwitchCase(node, nullptr, nullptr);
                }
                return node;
            }
        }
    }

    // A function symbol of that name (no type).
    Symbol* Function(std::string_view name) const {
        return manager_->GetTypeManager()->GetSymbolManager()->MakeFunction(name, nullptr, nullptr);
    }

    // A call triple to `name` (indirect when empty); returns the Call.
    CfgNode* Call(std::string_view name = {}) {
        return manager_->AddCall(cfg_.get(), name.empty() ? nullptr : Function(name));
    }

    // Sets `from`'s slots 0, 1, ... to `to` in order (null leaves a slot empty).
    GraphBuilder& Link(CfgNode* from, std::initializer_list<CfgNode*> to) {
        std::size_t slot = 0;
        for (CfgNode* target : to) {
            cfg_->SetSuccessor(from, slot++, target);
        }
        return *this;
    }

    // Links each node's slot 0 to the next node: a → b → c ...
    GraphBuilder& Chain(std::initializer_list<CfgNode*> nodes) {
        CfgNode* previous = nullptr;
        for (CfgNode* node : nodes) {
            if (previous != nullptr) {
                cfg_->SetSuccessor(previous, 0, node);
            }
            previous = node;
        }
        return *this;
    }

private:
    Utility::RefPtr<CfgManager> manager_;
    Utility::RefPtr<Cfg> cfg_;
};

}  // namespace Qor::IR::Testing
