/*
 * Builds one function's graph through a CfgManager, keeping a list of open ends, which are
 * successor slots waiting for the next node. Each node method stamps the next location, links
 * every open end to the new node, and sets the new open ends. Call, Throw, Branch plus
 * ContinueFrom, and TakeEnds/AddEnds shape branches, joins and exception edges. Finish must come
 * last; it links the remaining ends to the exit, finishes the graph and assigns topological ids.
 * ThisMember needs MakeConstructorOf to have run, since this_ is null until then.
 */
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

#include <stdexcept>

#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"

namespace Qor::Ombrix::Testing {

FunctionBuilder::FunctionBuilder(std::string_view functionName)
    : manager_(Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager())) {
    cfg_ = Utility::RefPtr<IR::Cfg>::Adopt(manager_->CreateCfg(functionName));
    // The entry's slot 0 is the first open end, so the first node added follows the entry.
    ends_.push_back(End{cfg_->GetEntry(), 0});
}

FunctionBuilder::FunctionBuilder(IR::CfgManager& manager, std::string_view functionName)
    : manager_(Utility::RefPtr<IR::CfgManager>::Share(&manager)) {
    // Uses the caller's manager, so types and symbols are shared with other functions of that
    // unit.
    cfg_ = Utility::RefPtr<IR::Cfg>::Adopt(manager_->CreateCfg(functionName));
    ends_.push_back(End{cfg_->GetEntry(), 0});
}

IR::Type* FunctionBuilder::PointerTo(IR::Type* pointee) {
    return Types().MakePointer(IR::TypeKind::Pointer, pointee);
}

IR::Type* FunctionBuilder::ReferenceTo(IR::Type* referent) {
    return Types().MakePointer(IR::TypeKind::Reference, referent);
}

IR::Type* FunctionBuilder::ArrayOf(IR::Type* element, std::int64_t count) {
    return Types().MakeArray(element, count);
}

IR::Type* FunctionBuilder::ConstOf(IR::Type* type) {
    return Types().MakeModified(type, true, false);
}

IR::Type* FunctionBuilder::VolatileOf(IR::Type* type) {
    return Types().MakeModified(type, false, true);
}

IR::Type* FunctionBuilder::AliasOf(std::string_view name, IR::Type* type) {
    return Types().MakeAlias(name, type);
}

IR::Type* FunctionBuilder::Class(std::string_view name, std::uint64_t size,
                                 std::initializer_list<IR::Type*> bases) {
    IR::Type* type = Types().MakeCSU(IR::TypeKind::Class, name);
    Types().SetSize(type, size);
    for (IR::Type* base : bases) {
        Types().AddBaseClass(type, base->GetSymbol());
    }
    return type;
}

IR::Symbol* FunctionBuilder::Field(IR::Type* owner, std::string_view name, IR::Type* type) {
    // The ordinal is the current field count: the first field gets 0, the second 1.
    const std::uint64_t ordinal = owner->GetFields().size();
    IR::Symbol* field = Types().GetSymbolManager()->MakeField(owner, type, name, ordinal);
    Types().AddField(owner, field);
    Types().SetFieldsKnown(owner, true);  // as the front end leaves a class; stored bodies need it
    return field;
}

IR::Symbol* FunctionBuilder::Local(std::string_view name, IR::Type* type) {
    return Expressions().GetLocalSymbolManager()->MakeVariable(name, IR::SymbolKind::Local, type,
                                                               cfg_->GetSymbol());
}

IR::Symbol* FunctionBuilder::Parameter(std::string_view name, IR::Type* type) {
    return Expressions().GetLocalSymbolManager()->MakeVariable(name, IR::SymbolKind::Parameter,
                                                               type, cfg_->GetSymbol());
}

IR::Symbol* FunctionBuilder::Function(std::string_view name, std::uint32_t functionKind) {
    // Every function symbol made here has the type void() with no parameters.
    IR::Type* type = Types().MakeFunction(IR::TypeKind::Function, Void(), {});
    IR::SymbolManager* globals = Expressions().GetGlobalSymbolManager();
    IR::Symbol* function = globals->MakeFunction(name, type, nullptr);
    globals->SetFunctionKind(function, functionKind);
    return function;
}

void FunctionBuilder::MakeConstructorOf(IR::Type* owner, IR::Type* thisType) {
    if (thisType == nullptr) {
        // For example, the owner C gives a this parameter of type C*.
        thisType = PointerTo(owner);
    }
    IR::Type* const parameters[] = {thisType};
    cfg_->SetType(Types().MakeFunction(IR::TypeKind::Method, Void(), parameters));
    SetFunctionKind(2);
    this_ = Parameter("this", thisType);
    // Registering this as the formal is what makes This() and ThisMember usable.
    cfg_->AddFormal(Sym(this_));
}

void FunctionBuilder::SetFunctionKind(std::uint32_t functionKind) {
    IR::Symbol* function = cfg_->GetSymbol();
    Expressions().GetSymbolManager(function)->SetFunctionKind(function, functionKind);
}

IR::Expression* FunctionBuilder::Sym(IR::Symbol* symbol) {
    return Expressions().MakeSymbol(symbol);
}

IR::Expression* FunctionBuilder::Const(std::int64_t value, IR::Type* type) {
    // A null type falls back to int.
    return Expressions().MakeIntegerConstant(value, type != nullptr ? type : Int());
}

IR::Expression* FunctionBuilder::FloatConst(double value) {
    return Expressions().MakeFloatConstant(value);
}

IR::Expression* FunctionBuilder::Unary(IR::Operator op, IR::Expression* operand, IR::Type* type,
                                       IR::CastKind castKind) {
    return Expressions().MakeUnary(op, operand, type, castKind);
}

IR::Expression* FunctionBuilder::Binary(IR::Operator op, IR::Expression* left,
                                        IR::Expression* right, IR::Type* type) {
    return Expressions().MakeBinary(op, left, right, type);
}

IR::Expression* FunctionBuilder::Assign(IR::Expression* target, IR::Expression* value) {
    return Expressions().MakeAssign(target, value);
}

IR::Expression* FunctionBuilder::Index(IR::Expression* base, IR::Expression* index,
                                       IR::Type* type) {
    return Expressions().MakeIndex(base, index, type);
}

IR::Expression* FunctionBuilder::AddressOf(IR::Expression* operand, IR::Type* type) {
    return Expressions().MakeAddress(operand, type);
}

IR::Expression* FunctionBuilder::Member(IR::Operator op, IR::Expression* object,
                                        IR::Symbol* field) {
    return Expressions().MakeMemberAccess(op, object, field, field->GetType());
}

IR::Expression* FunctionBuilder::ThisMember(IR::Symbol* field) {
    return Member(IR::Operator::Arrow, Sym(this_), field);
}

void FunctionBuilder::ClearChild(IR::Expression* expression, std::size_t index) {
    IR::Expression::Fields& fields = expression->MutableFields();
    // For example, index 2 on a binary expression with two children throws.
    if (index >= fields.childCount) {
        throw std::out_of_range("FunctionBuilder::ClearChild: no such child");
    }
    fields.children[index] = nullptr;
}

void FunctionBuilder::StampLocation() {
    ++line_;
    if (!withLocations_) {
        cfg_->SetCurrentLocation(nullptr);
        return;
    }
    cfg_->SetCurrentLocation(manager_->GetLocationManager()->MakeLocation(file_, line_, 1));
}

IR::CfgNode* FunctionBuilder::Append(IR::CfgNode* node) {
    // Every open end is linked, so several ends from a branch join at this node.
    for (const End& end : ends_) {
        cfg_->SetSuccessor(end.node, end.slot, node);
    }
    ends_.clear();
    // A node without successor slots leaves no open end, so anything added next stays unlinked
    // until ContinueFrom or AddEnds.
    if (node->GetSuccessorCount() > 0) {
        ends_.push_back(End{node, 0});
    }
    return node;
}

IR::CfgNode* FunctionBuilder::Declare(IR::Symbol* variable) {
    StampLocation();
    return Append(manager_->AddDeclaration(cfg_.get(), variable));
}

IR::CfgNode* FunctionBuilder::Declare(std::initializer_list<IR::Symbol*> variables) {
    // An empty list adds no node and returns null.
    IR::CfgNode* node = nullptr;
    for (IR::Symbol* variable : variables) {
        if (node == nullptr) {
            node = Declare(variable);
        } else {
            // Later variables share the first declaration node instead of getting nodes of their
            // own.
            node->operands_.push_back(variable);
        }
    }
    return node;
}

IR::CfgNode* FunctionBuilder::Statement(IR::Expression* expression) {
    StampLocation();
    return Append(manager_->AddExpression(cfg_.get(), expression));
}

IR::CfgNode* FunctionBuilder::Return(IR::Expression* expression) {
    StampLocation();
    return Append(manager_->AddReturn(cfg_.get(), expression));
}

IR::CfgNode* FunctionBuilder::Nop() {
    StampLocation();
    IR::CfgNode* node = manager_->AddNop(cfg_.get());
    Append(node);
    return node;
}

IR::CfgNode* FunctionBuilder::Call(IR::Symbol* function,
                                   std::initializer_list<IR::Expression*> arguments,
                                   std::uint32_t callKind) {
    StampLocation();
    IR::CfgNode* call = manager_->AddCall(cfg_.get(), function);
    call->EditDetails().callKind = callKind;
    for (IR::Expression* argument : arguments) {
        call->EditDetails().arguments.push_back(IR::CallArgument{IR::kArgumentOrdinary, argument});
    }
    // Linked by hand rather than through Append, because the flow continues from the return node
    // and not from the call's slot 0.
    for (const End& end : ends_) {
        cfg_->SetSuccessor(end.node, end.slot, call);
    }
    ends_.clear();
    // The unwind path goes straight to the exception exit.
    cfg_->SetSuccessor(call->GetUnwindNode(), 0, cfg_->GetExceptionExit());
    ends_.push_back(End{call->GetReturnNode(), 0});
    return call;
}

IR::CfgNode* FunctionBuilder::Branch(IR::Expression* condition) {
    StampLocation();
    return Append(manager_->AddBranch(cfg_.get(), condition));
}

IR::CfgNode* FunctionBuilder::Throw(IR::Expression* expression) {
    StampLocation();
    IR::CfgNode* node =
        manager_->AddThrow(cfg_.get(), expression, expression ? expression->GetType() : nullptr);
    Append(node);
    // Append may have made slot 0 an open end; it is pointed at the exception exit and all ends
    // are dropped.
    cfg_->SetSuccessor(node, 0, cfg_->GetExceptionExit());
    ends_.clear();
    return node;
}

std::vector<FunctionBuilder::End> FunctionBuilder::TakeEnds() {
    std::vector<End> ends;
    // Swapping leaves ends_ empty, so for an if/else a caller can save the then-branch ends,
    // ContinueFrom(branch, 1), then AddEnds the saved ends to join both ways.
    ends.swap(ends_);
    return ends;
}

void FunctionBuilder::AddEnds(const std::vector<End>& ends) {
    ends_.insert(ends_.end(), ends.begin(), ends.end());
}

void FunctionBuilder::ContinueFrom(IR::CfgNode* node, std::size_t slot) {
    // Replaces every open end, not just adds one.
    ends_.assign(1, End{node, slot});
}

void FunctionBuilder::JumpTo(IR::CfgNode* target) {
    for (const End& end : ends_) {
        cfg_->SetSuccessor(end.node, end.slot, target);
    }
    ends_.clear();
}

void FunctionBuilder::UseLocations(std::string_view file) {
    withLocations_ = true;
    // Applies only to nodes added after this call; earlier nodes keep their locations.
    file_ = std::string(file);
}

void FunctionBuilder::UseNoLocation() {
    withLocations_ = false;
}

void FunctionBuilder::MarkCompilerGenerated(IR::CfgNode* node) {
    // Ors the flag in, keeping the node's other flags.
    node->flags_ |= IR::kNodeCompilerGenerated;
}

IR::Cfg& FunctionBuilder::Finish() {
    JumpTo(cfg_->GetExit());
    manager_->FinishCfg(cfg_.get());
    // Topological ids come last, after FinishCfg, and Report printing shows them.
    cfg_->EnsureTopoIds();
    return *cfg_;
}

}  // namespace Qor::Ombrix::Testing
