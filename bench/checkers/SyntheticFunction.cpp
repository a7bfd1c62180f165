/*
 * Builds the synthetic functions used by the checker benchmarks. A Generator owns a fresh manager
 * and one graph, and its constructor makes the types and symbols that every block shares. Make
 * then adds whole statement blocks through a tail cursor (a node plus its free successor slot)
 * until the graph nears the requested size, closes the chain to the exit, finishes the graph and
 * numbers it. MakeSyntheticFunction builds one Generator per function and calls Make on it once.
 */
#include "bench/checkers/SyntheticFunction.h"

#include <string>

#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"

namespace Qor::Bench {

namespace {

using IR::Operator;

class Generator {
public:
    // Members initialize in declaration order. cfg_, types_ and expressions_ all read manager_, so
    // manager_ must stay declared first.
    explicit Generator(std::size_t nodeCount)
        : manager_(Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager())),
          cfg_(Utility::RefPtr<IR::Cfg>::Adopt(manager_->CreateCfg("synthetic"))),
          types_(*manager_->GetTypeManager()),
          expressions_(*manager_->GetExpressionManager()),
          nodeCount_(nodeCount) {
        // Make adds a whole block whenever the graph is more than 12 nodes short of the target.
        // The reserve therefore goes 16 past nodeCount.
        cfg_->ReserveNodes(nodeCount + 16);
        intType_ = types_.GetInt();
        intPtr_ = types_.MakePointer(IR::TypeKind::Pointer, intType_);
        charPtr_ = types_.MakePointer(IR::TypeKind::Pointer, types_.GetChar());
        // The array has 10 ints, so blocks index it at 3 and 11 by constant and by i.
        array_ = types_.MakeArray(intType_, 10);
        record_ = types_.MakeCSU(IR::TypeKind::Struct, "Record");
        field_ = types_.GetSymbolManager()->MakeField(record_, intType_, "f", 0);
        types_.AddField(record_, field_);
        // These locals and parameters are made once and reused by every block; only t is new in
        // each block.
        a_ = Variable("a", IR::SymbolKind::Local, array_);
        i_ = Variable("i", IR::SymbolKind::Parameter, intType_);
        d_ = Variable("d", IR::SymbolKind::Parameter, types_.GetDouble());
        p_ = Variable("p", IR::SymbolKind::Parameter, intPtr_);
        q_ = Variable("q", IR::SymbolKind::Local, charPtr_);
        s_ = Variable("s", IR::SymbolKind::Local, record_);
        IR::Type* functionType = types_.MakeFunction(IR::TypeKind::Function, types_.GetVoid(), {});
        g_ = expressions_.GetGlobalSymbolManager()->MakeFunction("g", functionType, nullptr);
    }

    SyntheticFunction Make() {
        tail_ = cfg_->GetEntry();
        std::size_t block = 0;
        // With nodeCount 1000, blocks are added while the graph has fewer than 988 nodes.
        while (cfg_->GetNodeCount() + 12 < nodeCount_) {
            AddBlock(block++);
        }
        // The last tail, which is the previous block's join or the entry if no block fit, is
        // linked to the exit.
        cfg_->SetSuccessor(tail_, tailSlot_, cfg_->GetExit());
        manager_->FinishCfg(cfg_.get());
        cfg_->EnsureTopoIds();
        // The result carries the manager_ and cfg_ handles together.
        return SyntheticFunction{manager_, cfg_};
    }

private:
    IR::Symbol* Variable(std::string_view name, IR::SymbolKind kind, IR::Type* type) {
        return expressions_.GetLocalSymbolManager()->MakeVariable(name, kind, type,
                                                                  cfg_->GetSymbol());
    }
    IR::Expression* Sym(IR::Symbol* s) { return expressions_.MakeSymbol(s); }
    IR::Expression* Int(std::int64_t v) { return expressions_.MakeIntegerConstant(v, intType_); }
    IR::Expression* Element(IR::Expression* index) {
        // Builds a[index]: the address of a, typed as a pointer to int, is indexed and gives an
        // int.
        return expressions_.MakeIndex(expressions_.MakeAddress(Sym(a_), intPtr_), index, intType_);
    }

    // Sets the graph's current location to the next line, column 1; line_ is pre-incremented, so
    // the first line is 1. Each node in a block is stamped before its factory call.
    void Stamp() {
        cfg_->SetCurrentLocation(
            manager_->GetLocationManager()->MakeLocation("synthetic.cpp", ++line_, 1));
    }
    // Fills the tail's pending slot, then makes node the tail with slot 0 free.
    IR::CfgNode* Link(IR::CfgNode* node) {
        cfg_->SetSuccessor(tail_, tailSlot_, node);
        tail_ = node;
        tailSlot_ = 0;
        return node;
    }
    IR::CfgNode* Statement(IR::Expression* e) {
        Stamp();
        return Link(manager_->AddExpression(cfg_.get(), e));
    }

    void AddBlock(std::size_t block) {
        // A fresh local per block, named t0, t1 and so on.
        IR::Symbol* t = Variable("t" + std::to_string(block), IR::SymbolKind::Local, intType_);
        Stamp();
        Link(manager_->AddDeclaration(cfg_.get(), t));

        IR::Expression* converted = expressions_.MakeUnary(Operator::TypeCast, Sym(d_), intType_,
                                                           IR::CastKind::FloatingPoint);
        Statement(expressions_.MakeAssign(
            Sym(t),
            expressions_.MakeBinary(Operator::Plus, Element(Sym(i_)), converted, intType_)));

        Stamp();
        // The call is wired by hand rather than through Link: its unwind node goes to the
        // exception exit, and the chain continues from its return node.
        IR::CfgNode* call = manager_->AddCall(cfg_.get(), g_);
        call->EditDetails().arguments.push_back(
            {IR::kArgumentOrdinary, expressions_.MakeAddress(Sym(t), intPtr_)});
        call->EditDetails().arguments.push_back(
            {IR::kArgumentOrdinary,
             expressions_.MakeBinary(Operator::Plus, Sym(p_), Int(1), intPtr_)});
        cfg_->SetSuccessor(tail_, tailSlot_, call);
        cfg_->SetSuccessor(call->GetUnwindNode(), 0, cfg_->GetExceptionExit());
        tail_ = call->GetReturnNode();
        tailSlot_ = 0;

        IR::Expression* doubled =
            expressions_.MakeBinary(Operator::Multiply, Sym(t), Int(2), intType_);
        Statement(expressions_.MakeAssign(
            Element(Int(3)),
            expressions_.MakeUnary(Operator::StaticCast, doubled, intType_, IR::CastKind::None)));

        Stamp();
        // Link fills the branch's slot 0 with the next statement, the then side. Slot 1 is filled
        // later with the join.
        IR::CfgNode* branch = Link(manager_->AddBranch(cfg_.get(), Sym(t)));
        Statement(
            expressions_.MakeAssign(expressions_.MakeIndex(Sym(p_), Int(1), intType_), Sym(t)));
        IR::Expression* reinterpreted = expressions_.MakeUnary(Operator::ReinterpretCast, Sym(p_),
                                                               charPtr_, IR::CastKind::Pointer);
        // thenEnd is kept so that the join can be linked after it.
        IR::CfgNode* thenEnd = Statement(expressions_.MakeAssign(Sym(q_), reinterpreted));

        Stamp();
        // The join is made without Link, because it has two predecessors: the end of the then side
        // and the branch's slot 1.
        IR::CfgNode* join = manager_->AddExpression(
            cfg_.get(), expressions_.MakeAssign(
                            expressions_.MakeMemberAccess(Operator::Dot, Sym(s_), field_, intType_),
                            Element(Int(11))));
        cfg_->SetSuccessor(thenEnd, 0, join);
        cfg_->SetSuccessor(branch, 1, join);
        tail_ = join;
        tailSlot_ = 0;
    }

    Utility::RefPtr<IR::CfgManager> manager_;
    Utility::RefPtr<IR::Cfg> cfg_;
    IR::TypeManager& types_;
    IR::ExpressionManager& expressions_;
    std::size_t nodeCount_;
    // The tail cursor: the node the next statement attaches to, and which of its successor slots
    // to use.
    IR::CfgNode* tail_ = nullptr;
    std::size_t tailSlot_ = 0;
    std::uint64_t line_ = 0;
    IR::Type* intType_ = nullptr;
    IR::Type* intPtr_ = nullptr;
    IR::Type* charPtr_ = nullptr;
    IR::Type* array_ = nullptr;
    IR::Type* record_ = nullptr;
    IR::Symbol* field_ = nullptr;
    IR::Symbol* a_ = nullptr;
    IR::Symbol* i_ = nullptr;
    IR::Symbol* d_ = nullptr;
    IR::Symbol* p_ = nullptr;
    IR::Symbol* q_ = nullptr;
    IR::Symbol* s_ = nullptr;
    IR::Symbol* g_ = nullptr;
};

}  // namespace

SyntheticFunction MakeSyntheticFunction(std::size_t nodeCount) {
    return Generator(nodeCount).Make();
}

}  // namespace Qor::Bench
