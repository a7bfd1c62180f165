// Printing and the temporary binding over small everyday trees and over
// deep chains (the walks are iterative; their cost must stay linear).
#include <benchmark/benchmark.h>

#include "cfg/expr/DebugPrinter.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/ReferenceCounted.h"

namespace {

using namespace Qor::IR;

// Owns the expression manager that every tree of one benchmark is built in. The trees go when the
// benchmark function returns.
struct Trees {
    Trees() : manager(Qor::Utility::RefPtr<ExpressionManager>::Adopt(CreateExpressionManager())) {}

    // Every call makes a new int variable with no owner, even for a name already used.
    Expression* Symbol(const char* name, SymbolKind kind = SymbolKind::Local) {
        Type* type = manager->GetTypeManager()->GetInt();
        return manager->MakeSymbol(
            manager->GetLocalSymbolManager()->MakeVariable(name, kind, type, nullptr));
    }
    // a[i + 1] = (b << 2) * c
    Expression* Small() {
        Type* type = manager->GetTypeManager()->GetInt();
        Type* array = manager->GetTypeManager()->MakeArray(type, 10);
        // The address of a is made with no type given.
        Expression* base =
            manager->MakeAddress(manager->MakeSymbol(manager->GetLocalSymbolManager()->MakeVariable(
                                     "a", SymbolKind::Local, array, nullptr)),
                                 nullptr);
        Expression* index =
            manager->MakeIndex(base,
                               manager->MakeBinary(Operator::Plus, Symbol("i"),
                                                   manager->MakeIntegerConstant(1, type), type),
                               type);
        Expression* shift = manager->MakeBinary(Operator::LeftShift, Symbol("b"),
                                                manager->MakeIntegerConstant(2, type), type);
        return manager->MakeAssign(
            index, manager->MakeBinary(Operator::Multiply, shift, Symbol("c"), type));
    }
    // Builds a left-deep chain: depth 3 gives ((leaf + 1) + 1) + 1. The nesting runs down the left
    // operand, depth levels deep.
    Expression* Chain(Expression* leaf, std::int64_t depth) {
        Type* type = manager->GetTypeManager()->GetInt();
        Expression* e = leaf;
        for (std::int64_t i = 0; i < depth; ++i) {
            e = manager->MakeBinary(Operator::Plus, e, manager->MakeIntegerConstant(1, type), type);
        }
        return e;
    }

    Qor::Utility::RefPtr<ExpressionManager> manager;
};

void BM_PrintSmall(benchmark::State& state) {
    Trees trees;
    Expression* e = trees.Small();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Print(e, kPrintDefault));
    }
}
BENCHMARK(BM_PrintSmall);

void BM_PrintChain(benchmark::State& state) {
    Trees trees;
    Expression* e = trees.Chain(trees.Symbol("a"), state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Print(e, kPrintDefault));
    }
    // Gives the Complexity() fit the chain depth as its N.
    state.SetComplexityN(state.range(0));
}
// Runs depths 1000, 10000 and 100000.
BENCHMARK(BM_PrintChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_DebugStringChain(benchmark::State& state) {
    Trees trees;
    Expression* e = trees.Chain(trees.Symbol("a"), state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DebugString(e));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DebugStringChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_TemporaryBindingChain(benchmark::State& state) {
    Trees trees;
    Expression* t = trees.Symbol("t", SymbolKind::Temporary);
    Expression* definition = trees.manager->MakeAssign(t, trees.Symbol("x"));
    // The chain starts from a new symbol expression that names the same temporary the definition
    // assigns.
    Expression* e = trees.Chain(trees.manager->MakeSymbol(t->GetSymbol()), state.range(0));
    for (auto _ : state) {
        // A fresh binding each iteration, so no counts carry over between passes. Both trees are
        // counted before either is bound.
        TemporaryBinding binding(*trees.manager);
        binding.Count(definition);
        binding.Count(e);
        binding.Bind(definition);
        binding.Bind(e);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TemporaryBindingChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
