/*
 * Builds a synthetic void() function whose body calls each added function in order. The
 * constructor links the entry straight to the exit. Each AddFunction makes a call triple, hangs it
 * after the current tail, sends the unwind node to the exception exit and the return node to the
 * exit, then makes the return node the new tail.
 */
#include <string_view>

#include "cfg/cfg/CfgManager.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

class C_CfgSequencer final : public Utility::C_ReferenceCounted<CfgSequencer> {
public:
    C_CfgSequencer(CfgManager* manager, std::string_view name)
        : manager_(Utility::RefPtr<CfgManager>::Share(manager)) {
        RUK_ASSERT(manager != NULL);
        // Adopt takes over the count-1 reference that CreateCfg hands to its caller.
        cfg_ = Utility::RefPtr<Cfg>::Adopt(manager->CreateCfg(name));
        TypeManager* types = manager->GetTypeManager();
        cfg_->SetType(types->MakeFunction(TypeKind::Function, types->GetVoid(), {}));
        tail_ = cfg_->GetEntry();
        cfg_->SetSuccessor(cfg_->GetEntry(), 0, cfg_->GetExit());
    }

    void AddFunction(Symbol* function) override {
        RUK_ASSERT(function && function->IsFunction());
        CfgNode* call = manager_->AddCall(cfg_.get(), function);
        call->EditDetails().callKind = 0;
        CfgNode* returnNode = call->GetReturnNode();
        // Overwriting the tail's slot 0 replaces its edge to the exit: after two functions, entry
        // → call A → return A → call B → return B → exit.
        cfg_->SetSuccessor(tail_, 0, call);
        cfg_->SetSuccessor(call->GetUnwindNode(), 0, cfg_->GetExceptionExit());
        cfg_->SetSuccessor(returnNode, 0, cfg_->GetExit());
        tail_ = returnNode;
    }

    Cfg* GetCfg() override { return cfg_.get(); }

private:
    ~C_CfgSequencer() override = default;

    Utility::RefPtr<CfgManager> manager_;
    Utility::RefPtr<Cfg> cfg_;
    CfgNode* tail_ = nullptr;
};

CfgSequencer* CreateCfgSequencer(CfgManager* manager, std::string_view name) {
    return new C_CfgSequencer(manager, name);
}

}  // namespace Qor::IR
