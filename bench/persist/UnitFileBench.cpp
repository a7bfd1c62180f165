// Writing and reading a stored unit of 10,000 graphs, in bytes per second.

#include <benchmark/benchmark.h>

#include <vector>

#include "cfg/storage/UnitFile.h"
#include "cfg/storage/testing/SampleUnit.h"

namespace {

constexpr std::size_t kGraphs = 10000;

// Function-local static: the sample unit is built once, on first use, and shared by both
// benchmarks.
const Qor::IO::Testing::SampleUnit& Unit() {
    static const Qor::IO::Testing::SampleUnit unit = Qor::IO::Testing::BuildManyGraphs(kGraphs);
    return unit;
}

// The bytes are written once, so the read benchmark times only reading.
const std::vector<std::uint8_t>& UnitBytes() {
    static const std::vector<std::uint8_t> bytes =
        Qor::IO::WriteUnitToMemory(Unit().manager.get(), Unit().Graphs());
    return bytes;
}

void BM_WriteUnit(benchmark::State& state) {
    const auto& unit = Unit();
    std::vector<Qor::IR::Cfg*> graphs = unit.Graphs();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = Qor::IO::WriteUnitToMemory(unit.manager.get(), graphs);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Throughput is the iteration count times the size of the written output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["unit_bytes"] = static_cast<double>(size);
    state.counters["graphs"] = static_cast<double>(kGraphs);
}
BENCHMARK(BM_WriteUnit)->Unit(benchmark::kMillisecond);

void BM_ReadUnit(benchmark::State& state) {
    const auto& bytes = UnitBytes();
    for (auto _ : state) {
        Qor::IO::LoadedUnit unit = Qor::IO::ReadUnitFromMemory(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(unit.graphs.data());
        state.PauseTiming();  // freeing the unit is not part of reading it
        unit = Qor::IO::LoadedUnit();
        state.ResumeTiming();
    }
    // Every iteration reads the same byte buffer, so throughput is iterations times its size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["unit_bytes"] = static_cast<double>(bytes.size());
    state.counters["graphs"] = static_cast<double>(kGraphs);
}
BENCHMARK(BM_ReadUnit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
