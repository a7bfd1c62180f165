// Cost per Make call on a warm type manager, for managers holding about 1k
// and about 100k distinct types. Interning is a hash lookup, so the cost per
// call must not grow with the number of types held. "Hot" runs ask for the
// same 1k types in both managers (only the table size differs); "Spread" runs
// ask for types all over the manager (adds the memory cost of a large table);
// "New" runs make types not seen before.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cfg/type/TypeManager.h"

namespace {

using namespace Qor::IR;

struct WarmManager {
    TypeManager* manager = nullptr;
    std::vector<Type*> classes;
    std::vector<std::string> names;
    std::vector<std::size_t> hot;     // the same 1k class indexes, shuffled
    std::vector<std::size_t> spread;  // every class index, shuffled
    std::size_t fresh = 0;            // next name for types not seen before
};

// One manager per size, built once: classes C<i>, a pointer to each and a
// const form of each, so the manager holds about 3 * classes types.
WarmManager& Warm(std::size_t types) {
    static std::map<std::size_t, std::unique_ptr<WarmManager>> cache;
    auto& slot = cache[types];
    if (!slot) {
        slot = std::make_unique<WarmManager>();
        WarmManager& w = *slot;
        w.manager = CreateTypeManager();
        std::size_t classes = types / 3;
        for (std::size_t i = 0; i < classes; ++i) {
            w.names.push_back("C" + std::to_string(i));
            Type* c = w.manager->MakeCSU(TypeKind::Class, w.names.back());
            w.manager->MakePointer(TypeKind::Pointer, c);
            w.manager->MakeModified(c, true, false);
            w.classes.push_back(c);
        }
        std::mt19937 rng(26481);
        std::size_t step = std::max<std::size_t>(1, classes / 1000);
        for (std::size_t i = 0; i < classes; i += step) {
            w.hot.push_back(i);
        }
        w.spread.resize(classes);
        for (std::size_t i = 0; i < classes; ++i) {
            w.spread[i] = i;
        }
        std::shuffle(w.hot.begin(), w.hot.end(), rng);
        std::shuffle(w.spread.begin(), w.spread.end(), rng);
    }
    return *slot;
}

template <typename Make>
void Run(benchmark::State& state, std::vector<std::size_t> WarmManager::*order, Make make) {
    WarmManager& w = Warm(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::size_t>& indexes = w.*order;
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(make(w, indexes[at]));
        if (++at == indexes.size()) {
            at = 0;
        }
    }
    state.counters["types"] = static_cast<double>(w.manager->GetTypeCount());
}

Type* Pointer(WarmManager& w, std::size_t i) {
    return w.manager->MakePointer(TypeKind::Pointer, w.classes[i]);
}
Type* Modified(WarmManager& w, std::size_t i) {
    return w.manager->MakeModified(w.classes[i], true, false);
}
Type* Csu(WarmManager& w, std::size_t i) {
    return w.manager->MakeCSU(TypeKind::Class, w.names[i]);
}

void BM_MakePointer_Hot(benchmark::State& s) {
    Run(s, &WarmManager::hot, Pointer);
}
void BM_MakeModified_Hot(benchmark::State& s) {
    Run(s, &WarmManager::hot, Modified);
}
void BM_MakeCSU_Hot(benchmark::State& s) {
    Run(s, &WarmManager::hot, Csu);
}
void BM_MakePointer_Spread(benchmark::State& s) {
    Run(s, &WarmManager::spread, Pointer);
}
void BM_MakeModified_Spread(benchmark::State& s) {
    Run(s, &WarmManager::spread, Modified);
}
void BM_MakeCSU_Spread(benchmark::State& s) {
    Run(s, &WarmManager::spread, Csu);
}

// Types not seen before: a new class each call, then a pointer to it and its
// const form. Runs on managers of its own (warmed to the same sizes), with a
// fixed number of iterations so each grows by at most 30k types.
void BM_MakeNew(benchmark::State& state) {
    WarmManager& w = Warm(static_cast<std::size_t>(state.range(0)) + 1);
    for (auto _ : state) {
        Type* c = w.manager->MakeCSU(TypeKind::Class, "N" + std::to_string(w.fresh++));
        benchmark::DoNotOptimize(w.manager->MakePointer(TypeKind::Pointer, c));
        benchmark::DoNotOptimize(w.manager->MakeModified(c, true, false));
    }
    state.counters["types"] = static_cast<double>(w.manager->GetTypeCount());
}

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)
BENCHMARK(BM_MakePointer_Hot)->SIZES;
BENCHMARK(BM_MakeModified_Hot)->SIZES;
BENCHMARK(BM_MakeCSU_Hot)->SIZES;
BENCHMARK(BM_MakePointer_Spread)->SIZES;
BENCHMARK(BM_MakeModified_Spread)->SIZES;
BENCHMARK(BM_MakeCSU_Spread)->SIZES;
BENCHMARK(BM_MakeNew)->SIZES->Iterations(10000);

}  // namespace

BENCHMARK_MAIN();
