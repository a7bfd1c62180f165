// Writing and reading one stored function of 1k to 1M nodes (the synthetic
// function of the checker benchmarks: locals, calls, branches, casts and
// indexing). Reports the time per node, which should stay flat as the
// function grows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/checkers/SyntheticFunction.h"
#include "cfg/storage/UnitFile.h"
#include "host/HeapPages.h"

namespace {

using Qor::Bench::SyntheticFunction;

// The function and its stored bytes of the size being measured; one size kept
// at a time.
struct Stored {
    std::size_t size = 0;
    SyntheticFunction function;
    std::vector<std::uint8_t> bytes;
};

Stored& StoredOfSize(std::size_t size) {
    static Stored stored;
    if (stored.size != size) {
        stored = Stored();
        stored.size = size;
        stored.function = Qor::Bench::MakeSyntheticFunction(size);
        Qor::IR::Cfg* graphs[] = {stored.function.cfg.get()};
        stored.bytes = Qor::IO::WriteUnitToMemory(stored.function.manager.get(), graphs);
        // One read ahead, so every size is measured on a heap that has held a
        // unit of its size before, as in a run over many units.
        Qor::IO::ReadUnitFromMemory(stored.bytes.data(), stored.bytes.size());
        Qor::Host::AdviseHeapGrowth();
    }
    return stored;
}

void Report(benchmark::State& state, const Stored& stored) {
    const double nodes = static_cast<double>(stored.function.cfg->GetNodeCount());
    state.counters["nodes"] = nodes;
    state.counters["bytes/node"] = static_cast<double>(stored.bytes.size()) / nodes;
    state.counters["s/node"] = benchmark::Counter(
        nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteFunction(benchmark::State& state) {
    Stored& stored = StoredOfSize(static_cast<std::size_t>(state.range(0)));
    Qor::IR::Cfg* graphs[] = {stored.function.cfg.get()};
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes =
            Qor::IO::WriteUnitToMemory(stored.function.manager.get(), graphs);
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, stored);
}

void BM_ReadFunction(benchmark::State& state) {
    Stored& stored = StoredOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Qor::IO::LoadedUnit unit =
            Qor::IO::ReadUnitFromMemory(stored.bytes.data(), stored.bytes.size());
        benchmark::DoNotOptimize(unit.graphs.data());
        state.PauseTiming();  // freeing the unit is not part of reading it
        unit = Qor::IO::LoadedUnit();
        state.ResumeTiming();
    }
    Report(state, stored);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (long size : {1000L, 10000L, 100000L, 1000000L}) {
        b->Arg(size);
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WriteFunction)->Apply(Sizes);
BENCHMARK(BM_ReadFunction)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
