// Lowering cost measured against parsing alone, on googletest's all-in-one
// unit (about 6,000 function bodies with its headers). "ParseOnly" runs the
// same front end with a filter that accepts no function, which is Clang's
// parse and semantic analysis plus the walk that selects functions;
// "LowerUserFunctions" lowers every function the user owns (what an analysis
// run does); "LowerAllFunctions" adds the system headers' functions.
//
// Compare: ParseOnly to LowerUserFunctions is the cost of lowering (target:
// at most 15% more). Run with --benchmark_repetitions for stable figures.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "cfg/cfg/Cfg.h"
#include "frontend/FrontEnd.h"

namespace {

using namespace Qor::FrontEnd;

const std::filesystem::path kRoot = "/usr/src/googletest/googletest";

CompileCommand GtestAll() {
    CompileCommand command;
    std::filesystem::path file = kRoot / "src/gtest-all.cc";
    command.file = file.string();
    command.arguments = {"clang++", "-std=c++17", "-I" + kRoot.string(),
                         "-I" + (kRoot / "include").string(), file.string()};
    return command;
}

void Run(benchmark::State& state, FrontEndOptions options) {
    if (!std::filesystem::exists(kRoot / "src/gtest-all.cc")) {
        state.SkipWithError("googletest sources are not installed");
        return;
    }
    CompileCommand command = GtestAll();
    std::size_t functions = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        TranslationUnitResult result = LowerTranslationUnit(command, options, [](Qor::IR::Cfg&) {});
        functions = result.stats.functions;
        nodes = result.stats.nodes;
    }
    state.counters["functions"] = static_cast<double>(functions);
    state.counters["nodes"] = static_cast<double>(nodes);
}

void ParseOnly(benchmark::State& state) {
    FrontEndOptions options;
    options.functionFilter = [](std::string_view) { return false; };
    Run(state, options);
}

void LowerUserFunctions(benchmark::State& state) {
    Run(state, FrontEndOptions());
}

void LowerAllFunctions(benchmark::State& state) {
    FrontEndOptions options;
    options.includeSystemFunctions = true;
    Run(state, options);
}

BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(LowerUserFunctions)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(LowerAllFunctions)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
