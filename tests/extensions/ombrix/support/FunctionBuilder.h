#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/expr/Operator.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Ombrix::Testing {

// Builds one function for the checker tests through the CfgManager's
// factories, the way a front end does: types, symbols and expressions through
// their managers, nodes through the node factories, then FinishCfg and
// EnsureTopoIds.
//
// Nodes are added in sequence: every "open end" (a successor slot waiting for
// the next statement) is linked to the next node added, and the new node's
// slot 0 becomes the open end. Each node gets its own location in "test.cpp"
// (line n for the n-th node added) unless locations are switched off.
class FunctionBuilder {
public:
    // A function of that name in a unit of its own (a new CfgManager).
    explicit FunctionBuilder(std::string_view functionName = "f");
    // A function in the unit of `manager` (types and symbols shared).
    FunctionBuilder(IR::CfgManager& manager, std::string_view functionName);

    IR::CfgManager& Manager() { return *manager_; }
    IR::TypeManager& Types() { return *manager_->GetTypeManager(); }
    IR::ExpressionManager& Expressions() { return *manager_->GetExpressionManager(); }
    IR::Cfg& Graph() { return *cfg_; }

    // Types.
    IR::Type* Int() { return Types().GetInt(); }
    IR::Type* Double() { return Types().GetDouble(); }
    IR::Type* Void() { return Types().GetVoid(); }
    IR::Type* PointerTo(IR::Type* pointee);
    IR::Type* ReferenceTo(IR::Type* referent);
    IR::Type* ArrayOf(IR::Type* element, std::int64_t count);
    IR::Type* ConstOf(IR::Type* type);
    IR::Type* VolatileOf(IR::Type* type);
    IR::Type* AliasOf(std::string_view name, IR::Type* type);
    // A class of `size` bytes with the given direct bases.
    IR::Type* Class(std::string_view name, std::uint64_t size = 8,
                    std::initializer_list<IR::Type*> bases = {});
    // A data member of `owner` (fields are listed in the order added).
    IR::Symbol* Field(IR::Type* owner, std::string_view name, IR::Type* type);

    // Symbols.
    IR::Symbol* Local(std::string_view name, IR::Type* type);
    IR::Symbol* Parameter(std::string_view name, IR::Type* type);
    // A function symbol of the given function kind (2 constructor, 3 not scanned).
    IR::Symbol* Function(std::string_view name, std::uint32_t functionKind = 0);
    // Makes the function under construction a constructor of `owner`
    // (method type with `thisType`, pointer to `owner` by default; function kind 2).
    void MakeConstructorOf(IR::Type* owner, IR::Type* thisType = nullptr);
    // Gives the function under construction a function kind (its type stays unset).
    void SetFunctionKind(std::uint32_t functionKind);

    // Expressions.
    IR::Expression* Sym(IR::Symbol* symbol);
    IR::Expression* Const(std::int64_t value, IR::Type* type = nullptr);
    IR::Expression* FloatConst(double value);
    IR::Expression* Unary(IR::Operator op, IR::Expression* operand, IR::Type* type,
                          IR::CastKind castKind = IR::CastKind::None);
    IR::Expression* Binary(IR::Operator op, IR::Expression* left, IR::Expression* right,
                           IR::Type* type);
    IR::Expression* Assign(IR::Expression* target, IR::Expression* value);
    IR::Expression* Index(IR::Expression* base, IR::Expression* index, IR::Type* type);
    // The address of `operand`; a null type lets the manager choose.
    IR::Expression* AddressOf(IR::Expression* operand, IR::Type* type = nullptr);
    // Dot or Arrow to `field`, typed as the field.
    IR::Expression* Member(IR::Operator op, IR::Expression* object, IR::Symbol* field);
    // `this->field`, `this` being the first formal (see This()).
    IR::Expression* ThisMember(IR::Symbol* field);
    // The `this` parameter of a constructor (made by MakeConstructorOf).
    IR::Symbol* This() const { return this_; }
    // Replaces child `index` of `expression` by null, as a damaged stored
    // graph could hold it (the factories refuse null children).
    static void ClearChild(IR::Expression* expression, std::size_t index);

    // Nodes, each linked after the open ends.
    IR::CfgNode* Declare(IR::Symbol* variable);
    IR::CfgNode* Declare(std::initializer_list<IR::Symbol*> variables);
    IR::CfgNode* Statement(IR::Expression* expression);
    IR::CfgNode* Return(IR::Expression* expression = nullptr);
    IR::CfgNode* Nop();
    // The call triple; its CallUnwind goes to the exception exit and its
    // CallReturn becomes the open end. Returns the Call.
    IR::CfgNode* Call(IR::Symbol* function, std::initializer_list<IR::Expression*> arguments = {},
                      std::uint32_t callKind = 0);
    // A Branch; slot 0 becomes the open end (the "true" way). Its slot 1 is
    // for the caller to continue from (ContinueFrom).
    IR::CfgNode* Branch(IR::Expression* condition);
    // A throw that leaves through the exception exit; no open end afterwards.
    IR::CfgNode* Throw(IR::Expression* expression);

    // Open ends.
    struct End {
        IR::CfgNode* node;
        std::size_t slot;
    };
    std::vector<End> TakeEnds();
    void AddEnds(const std::vector<End>& ends);
    // Makes slot `slot` of `node` the only open end.
    void ContinueFrom(IR::CfgNode* node, std::size_t slot);
    // Links the open ends to `target` (for example a loop head) and leaves none.
    void JumpTo(IR::CfgNode* target);

    // Locations of the nodes added from now on: numbered lines in `file`, or
    // none at all (an empty file name gives locations without a name).
    void UseLocations(std::string_view file);
    void UseNoLocation();
    static void MarkCompilerGenerated(IR::CfgNode* node);

    // Links the open ends to the exit, finishes the graph and numbers it.
    IR::Cfg& Finish();

private:
    IR::CfgNode* Append(IR::CfgNode* node);
    void StampLocation();

    Utility::RefPtr<IR::CfgManager> manager_;
    Utility::RefPtr<IR::Cfg> cfg_;
    std::vector<End> ends_;
    IR::Symbol* this_ = nullptr;
    bool withLocations_ = true;
    std::string file_ = "test.cpp";
    std::uint64_t line_ = 0;
};

}  // namespace Qor::Ombrix::Testing
