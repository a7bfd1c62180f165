/*
 * Builds the IR of the four functions in kDemoSource, the way a front end would. FunctionBuilder
 * wraps one graph. Its constructor creates the graph, sets its function type and starts a chain at
 * Entry. Each Declare, Statement and Return then marks the current location at the given line and
 * appends one node after the previous one. Finish links the last node to Exit, finishes the graph
 * through the manager and computes topological ids, so it must come after every node is added.
 * BuildDemoProgram creates one manager and builds all four graphs with it.
 */
#include "tools/demo/DemoProgram.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"

namespace Qor::Demo {

const char* const kDemoSource =
    " 1  void store(int i) {\n"
    " 2      int a[10];\n"
    " 3      a[i] = 0;\n"
    " 4      a[10] = 1;\n"
    " 5  }\n"
    " 6\n"
    " 7  int* advance(int* p) {\n"
    " 8      int* q;\n"
    " 9      q = p + 1;\n"
    "10      return q;\n"
    "11  }\n"
    "12\n"
    "13  long bits(double* d) {\n"
    "14      long n;\n"
    "15      n = reinterpret_cast<long>(d);\n"
    "16      return n;\n"
    "17  }\n"
    "18\n"
    "19  int first() {\n"
    "20      int b[4];\n"
    "21      int* q;\n"
    "22      q = b;\n"
    "23      return *q;\n"
    "24  }\n";

namespace {

using IR::CfgNode;
using IR::Expression;
using IR::Operator;
using IR::Symbol;
using IR::SymbolKind;
using IR::Type;

// Builds one function: nodes are added in statement order, each at its line,
// and chained from Entry to Exit.
class FunctionBuilder {
public:
    // The graph returned by CreateCfg is adopted, so the RefPtr takes over its initial reference
    // instead of adding one.
    FunctionBuilder(IR::CfgManager& manager, std::string_view name, Type* returnType,
                    std::initializer_list<Type*> parameterTypes)
        : manager_(manager),
          types_(*manager.GetTypeManager()),
          expressions_(*manager.GetExpressionManager()),
          cfg_(Utility::RefPtr<IR::Cfg>::Adopt(manager.CreateCfg(name))) {
        // The parameter types are copied into a vector for MakeFunction.
        std::vector<Type*> parameters(parameterTypes);
        cfg_->SetType(types_.MakeFunction(IR::TypeKind::Function, returnType, parameters));
        // The chain starts at Entry, so the first Append links Entry to the first node.
        last_ = cfg_->GetEntry();
    }

    IR::TypeManager& Types() { return types_; }
    IR::ExpressionManager& Exprs() { return expressions_; }

    // Each parameter is also registered as a formal, in the order Parameter is called.
    Symbol* Parameter(std::string_view name, Type* type) {
        Symbol* symbol = Variable(name, SymbolKind::Parameter, type);
        cfg_->AddFormal(expressions_.MakeSymbol(symbol));
        return symbol;
    }
    // Symbols come from the local symbol manager and are tied to this function's symbol.
    Symbol* Variable(std::string_view name, SymbolKind kind, Type* type) {
        return expressions_.GetLocalSymbolManager()->MakeVariable(name, kind, type,
                                                                  cfg_->GetSymbol());
    }
    Expression* Use(Symbol* symbol) { return expressions_.MakeSymbol(symbol); }
    Expression* Constant(std::int64_t value) {
        return expressions_.MakeIntegerConstant(value, types_.GetInt());
    }

    // Declare, Statement and Return set the location before the node is added, so each node is
    // placed at its own line.
    void Declare(std::uint64_t line, Symbol* local) {
        At(line);
        Append(manager_.AddDeclaration(cfg_.get(), local));
    }
    void Statement(std::uint64_t line, Expression* expression) {
        At(line);
        Append(manager_.AddExpression(cfg_.get(), expression));
    }
    void Return(std::uint64_t line, Expression* value) {
        At(line);
        Append(manager_.AddReturn(cfg_.get(), value));
    }

    Utility::RefPtr<IR::Cfg> Finish() {
        // If nothing was appended, last_ is still Entry and Entry is linked straight to Exit.
        cfg_->SetSuccessor(last_, 0, cfg_->GetExit());
        manager_.FinishCfg(cfg_.get());
        // Topological ids are computed only after the graph is finished.
        cfg_->ComputeTopoIds();
        return cfg_;
    }

private:
    void At(std::uint64_t line) {
        // Every node gets column 5; only the line differs.
        cfg_->SetCurrentLocation(cfg_->GetLocationManager()->MakeLocation("demo.cpp", line, 5));
    }
    void Append(CfgNode* node) {
        // Only successor slot 0 is used, so each graph is a single straight chain with no
        // branches.
        cfg_->SetSuccessor(last_, 0, node);
        last_ = node;
    }

    IR::CfgManager& manager_;
    IR::TypeManager& types_;
    IR::ExpressionManager& expressions_;
    Utility::RefPtr<IR::Cfg> cfg_;
    // The node most recently appended; the constructor sets it to Entry.
    CfgNode* last_ = nullptr;
};

// void store(int i) { int a[10]; a[i] = 0; a[10] = 1; }
Utility::RefPtr<IR::Cfg> Store(IR::CfgManager& manager) {
    IR::TypeManager& types = *manager.GetTypeManager();
    FunctionBuilder f(manager, "store", types.GetVoid(), {types.GetInt()});
    Symbol* i = f.Parameter("i", types.GetInt());
    Symbol* a = f.Variable("a", SymbolKind::Local, types.MakeArray(types.GetInt(), 10));
    auto element = [&](Expression* index) {
        // An element is an index expression over the array's address, typed int.
        return f.Exprs().MakeIndex(f.Exprs().MakeAddress(f.Use(a), nullptr), index, types.GetInt());
    };
    f.Declare(2, a);
    f.Statement(3, f.Exprs().MakeAssign(element(f.Use(i)), f.Constant(0)));
    f.Statement(4, f.Exprs().MakeAssign(element(f.Constant(10)), f.Constant(1)));
    return f.Finish();
}

// int* advance(int* p) { int* q; q = p + 1; return q; }
Utility::RefPtr<IR::Cfg> Advance(IR::CfgManager& manager) {
    IR::TypeManager& types = *manager.GetTypeManager();
    Type* intPointer = types.MakePointer(IR::TypeKind::Pointer, types.GetInt());
    FunctionBuilder f(manager, "advance", intPointer, {intPointer});
    Symbol* p = f.Parameter("p", intPointer);
    Symbol* q = f.Variable("q", SymbolKind::Local, intPointer);
    f.Declare(8, q);
    // The sum of the pointer and the constant 1 is typed int*.
    Expression* sum = f.Exprs().MakeBinary(Operator::Plus, f.Use(p), f.Constant(1), intPointer);
    f.Statement(9, f.Exprs().MakeAssign(f.Use(q), sum));
    f.Return(10, f.Use(q));
    return f.Finish();
}

// long bits(double* d) { long n; n = reinterpret_cast<long>(d); return n; }
Utility::RefPtr<IR::Cfg> Bits(IR::CfgManager& manager) {
    IR::TypeManager& types = *manager.GetTypeManager();
    Type* doublePointer = types.MakePointer(IR::TypeKind::Pointer, types.GetDouble());
    FunctionBuilder f(manager, "bits", types.GetLong(), {doublePointer});
    Symbol* d = f.Parameter("d", doublePointer);
    Symbol* n = f.Variable("n", SymbolKind::Local, types.GetLong());
    f.Declare(14, n);
    // The cast has kind Raw and its result is typed long.
    Expression* cast = f.Exprs().MakeUnary(Operator::ReinterpretCast, f.Use(d), types.GetLong(),
                                           IR::CastKind::Raw);
    f.Statement(15, f.Exprs().MakeAssign(f.Use(n), cast));
    f.Return(16, f.Use(n));
    return f.Finish();
}

// int first() { int b[4]; int* q; q = b; return *q; }
Utility::RefPtr<IR::Cfg> First(IR::CfgManager& manager) {
    IR::TypeManager& types = *manager.GetTypeManager();
    Type* intPointer = types.MakePointer(IR::TypeKind::Pointer, types.GetInt());
    // The empty list gives a function type with no parameters.
    FunctionBuilder f(manager, "first", types.GetInt(), {});
    Symbol* b = f.Variable("b", SymbolKind::Local, types.MakeArray(types.GetInt(), 4));
    Symbol* q = f.Variable("q", SymbolKind::Local, intPointer);
    f.Declare(20, b);
    f.Declare(21, q);
    // The address of the array b is typed int*, so it can be assigned to q.
    f.Statement(22, f.Exprs().MakeAssign(f.Use(q), f.Exprs().MakeAddress(f.Use(b), intPointer)));
    f.Return(23, f.Exprs().MakeUnary(Operator::Dereference, f.Use(q), types.GetInt()));
    return f.Finish();
}

}  // namespace

DemoProgram BuildDemoProgram() {
    DemoProgram program;
    // One manager is shared by every graph; each returned graph holds its own RefPtr.
    program.manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    // The functions are built in the order of the source text.
    for (auto build : {Store, Advance, Bits, First}) {
        program.functions.push_back(build(*program.manager));
    }
    return program;
}

}  // namespace Qor::Demo
