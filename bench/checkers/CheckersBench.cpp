// Both checkers of the built plug-in over synthetic functions of 1k to 1M
// nodes, each size as a batch of about a million nodes. Reports nodes per
// second; the per-node cost should stay flat as functions grow.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/checkers/SyntheticFunction.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "qorx/AnalysisContainer.h"
#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionSite.h"

namespace Qor::Bench {
namespace {

// Counts what it is told; keeps nothing.
class CountingSite final : public Qorx::ExtensionSite {
public:
    void BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) override {}
    void EndFunction(Qorx::AnalysisExtension*) override {}
    void ReportDefect(IR::CfgNode*, int, const Qorx::WideStringView*,
                      const Qorx::WideStringView*) override {
        ++reports;
    }
    void ReportFunctionDefect(int, const Qorx::WideStringView*,
                              const Qorx::WideStringView*) override {
        ++reports;
    }
    std::size_t reports = 0;
};

// The plug-in, loaded once for the whole run.
class Plugin {
public:
    static Plugin& Get() {
        static Plugin plugin;
        return plugin;
    }
    Qorx::AnalysisExtension* Find(std::u16string_view name) {
        for (Qorx::AnalysisExtension* extension : registry_.GetEnabledExtensions()) {
            if (extension->GetName() == name) {
                return extension;
            }
        }
        std::fprintf(stderr, "no extension in %s\n", OMBRIX_PATH);
        std::abort();
    }

private:
    Plugin() {
        std::string error;
        library_ = Host::PluginLibrary::Load(OMBRIX_PATH, error);
        if (!library_ || library_->GetAnalysisContainer() == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", OMBRIX_PATH, error.c_str());
            std::abort();
        }
        library_->GetAnalysisContainer()->RegisterExtensions(registry_);
    }
    ~Plugin() { library_->GetAnalysisContainer()->UnregisterExtensions(registry_); }

    std::unique_ptr<Host::PluginLibrary> library_;
    Host::HostRegistry registry_;
};

// Functions of one size, as many as make about a million nodes in all, so
// that every size is measured the way a host meets functions: one after the
// other, none of them still in the caches. Only the batch of the size being
// measured is kept.
struct Batch {
    std::size_t functionSize = 0;
    std::vector<SyntheticFunction> functions;
    std::size_t nodes = 0;
};

constexpr std::size_t kNodesPerBatch = 1000000;

const Batch& BatchOfSize(std::size_t functionSize) {
    static Batch batch;
    if (batch.functionSize != functionSize) {
        batch = Batch();
        batch.functionSize = functionSize;
        for (std::size_t made = 0; made < kNodesPerBatch; made += functionSize) {
            batch.functions.push_back(MakeSyntheticFunction(functionSize));
            batch.nodes += batch.functions.back().cfg->GetNodeCount();
        }
    }
    return batch;
}

void RunChecker(benchmark::State& state, std::u16string_view name) {
    const Batch& batch = BatchOfSize(static_cast<std::size_t>(state.range(0)));
    Qorx::AnalysisExtension* extension = Plugin::Get().Find(name);
    CountingSite site;
    extension->SetSite(&site);
    for (auto _ : state) {
        for (const SyntheticFunction& function : batch.functions) {
            benchmark::DoNotOptimize(extension->AnalyzeFunction(nullptr, function.cfg.get()));
        }
    }
    extension->SetSite(nullptr);
    const double nodes = static_cast<double>(batch.nodes);
    state.counters["functions"] = static_cast<double>(batch.functions.size());
    state.counters["reports/node"] =
        static_cast<double>(site.reports) / static_cast<double>(state.iterations()) / nodes;
    state.counters["nodes/s"] =
        benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s/node"] = benchmark::Counter(
        nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TypesChecker(benchmark::State& state) {
    RunChecker(state, u"TypesProfileXtension");
}
void BoundsChecker(benchmark::State& state) {
    RunChecker(state, u"BoundsProfileXtension");
}

}  // namespace
}  // namespace Qor::Bench

int main(int argc, char** argv) {
    // Both checkers per size, so that each batch is built once.
    for (std::int64_t size : {1000, 10000, 100000, 1000000}) {
        benchmark::RegisterBenchmark("TypesChecker", Qor::Bench::TypesChecker)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BoundsChecker", Qor::Bench::BoundsChecker)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
