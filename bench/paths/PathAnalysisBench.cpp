// The const checker of the built plug-in driven by the host's path analysis
// over synthetic functions of 1k to 1M nodes. Reports nodes per second; the
// per-node cost should stay flat as functions grow.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "host/PluginLibrary.h"
#include "host/paths/FoundationExtension.h"
#include "host/paths/PathDriver.h"
#include "qorx/ExtensionSite.h"

namespace Qor::Bench {
namespace {

using IR::Operator;

// Counts only function-level reports; node defects and the start and end of each function are
// ignored.
class CountingSite final : public Qorx::ExtensionSite {
public:
    void BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) override {}
    void EndFunction(Qorx::AnalysisExtension*) override {}
    void ReportDefect(IR::CfgNode*, int, const Qorx::WideStringView*,
                      const Qorx::WideStringView*) override {}
    void ReportFunctionDefect(int, const Qorx::WideStringView*,
                              const Qorx::WideStringView*) override {
        ++reports;
    }
    std::size_t reports = 0;
};

// The plug-in and one const checker, made once for the whole run.
class Checker {
public:
    // A function-local static, so the plug-in is loaded and the checker made once, on first use,
    // outside any timed loop.
    static Checker& Get() {
        static Checker checker;
        return checker;
    }
    Qorx::QorXtension& Extension() { return *extension_; }

private:
    // Loads the library at OMBRIX_PATH and asks it for the checker; a failure at either step
    // aborts the process, since no benchmark can run without it.
    Checker() {
        std::string error;
        library_ = Host::PluginLibrary::Load(OMBRIX_PATH, error);
        if (library_) {
            extension_ = Host::CreateFoundationExtension(*library_, error);
        }
        if (!extension_) {
            std::fprintf(stderr, "no const checker from %s: %s\n", OMBRIX_PATH, error.c_str());
            std::abort();
        }
    }
    std::unique_ptr<Host::PluginLibrary> library_;
    std::unique_ptr<Qorx::QorXtension> extension_;
};

// void f(int* p, int* r, S* s) with `statements` statements in a line,
// cycling through reads through p, copies of r's address (q = r + 1), writes
// through the copies and member reads through s.
Utility::RefPtr<IR::Cfg> MakeFunction(IR::CfgManager& manager, std::size_t statements) {
    // Types, expressions and local symbols all come from the one CfgManager, so every part of the
    // function shares its managers.
    IR::TypeManager& types = *manager.GetTypeManager();
    IR::ExpressionManager& x = *manager.GetExpressionManager();
    IR::SymbolManager& locals = *x.GetLocalSymbolManager();
    auto cfg = Utility::RefPtr<IR::Cfg>::Adopt(manager.CreateCfg("f"));
    IR::Type* integer = types.GetInt();
    IR::Type* pointer = types.MakePointer(IR::TypeKind::Pointer, integer);
    IR::Type* klass = types.MakeCSU(IR::TypeKind::Struct, "S");
    // Struct S gets one int field m, which the member reads through s use.
    IR::Symbol* member = types.GetSymbolManager()->MakeField(klass, integer, "m", 0);
    types.AddField(klass, member);
    IR::Type* classPointer = types.MakePointer(IR::TypeKind::Pointer, klass);
    IR::Symbol* p = locals.MakeVariable("p", IR::SymbolKind::Parameter, pointer, nullptr);
    IR::Symbol* r = locals.MakeVariable("r", IR::SymbolKind::Parameter, pointer, nullptr);
    IR::Symbol* s = locals.MakeVariable("s", IR::SymbolKind::Parameter, classPointer, nullptr);
    // The parameter types are listed in the same order as the formals p, r, s added below.
    IR::Type* const parameters[] = {pointer, pointer, classPointer};
    for (IR::Symbol* formal : {p, r, s}) {
        cfg->AddFormal(x.MakeSymbol(formal));
    }
    cfg->SetType(types.MakeFunction(IR::TypeKind::Function, types.GetVoid(), parameters));
    IR::Symbol* value = locals.MakeVariable("v", IR::SymbolKind::Local, integer, nullptr);
    IR::Symbol* copy = locals.MakeVariable("q", IR::SymbolKind::Local, pointer, nullptr);

    IR::CfgNode* previous = cfg->GetEntry();
    // Each statement becomes one node chained after the previous one, starting from the entry, so
    // the graph is a single straight path. Example: five statements take cases 0, 1, 2, 3, 0.
    for (std::size_t i = 0; i < statements; ++i) {
        IR::Expression* e = nullptr;
        switch (i % 4) {
            case 0:
                e = x.MakeAssign(x.MakeSymbol(value),
                                 x.MakeUnary(Operator::Dereference, x.MakeSymbol(p), integer));
                break;
            case 1:
                e = x.MakeAssign(x.MakeSymbol(copy),
                                 x.MakeBinary(Operator::Plus, x.MakeSymbol(r),
                                              x.MakeIntegerConstant(1, integer), pointer));
                break;
            case 2:
                e = x.MakeAssign(x.MakeUnary(Operator::Dereference, x.MakeSymbol(copy), integer),
                                 x.MakeSymbol(value));
                break;
            default:
                e = x.MakeAssign(
                    x.MakeSymbol(value),
                    x.MakeMemberAccess(Operator::Arrow, x.MakeSymbol(s), member, integer));
                break;
        }
        IR::CfgNode* node = manager.AddExpression(cfg.get(), e);
        cfg->SetSuccessor(previous, 0, node);
        previous = node;
    }
    // Closes the path by linking the last statement, or the entry when there are none, to the
    // exit.
    cfg->SetSuccessor(previous, 0, cfg->GetExit());
    manager.FinishCfg(cfg.get());
    // The topological numbers are given here, before timing, so the analysis runs do not pay for
    // them.
    cfg->EnsureTopoIds();
    return cfg;
}

// The graph is built once per size and only RunPathAnalysis is inside the timed loop.
void BM_ConstCheckerPaths(benchmark::State& state) {
    const auto statements = static_cast<std::size_t>(state.range(0));
    auto manager = Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
    Utility::RefPtr<IR::Cfg> cfg = MakeFunction(*manager, statements);
    Qorx::QorXtension& extension = Checker::Get().Extension();
    CountingSite site;
    for (auto _ : state) {
        Host::RunPathAnalysis(extension, *cfg, site);
    }
    // Each run must add exactly two function-level reports; any other total marks the benchmark as
    // failed.
    if (site.reports != static_cast<std::size_t>(state.iterations()) * 2) {
        state.SkipWithError("expected 26400 for p and s on every run");
    }
    // Items are graph nodes, counting those CreateCfg adds as well as the statements, so the rate
    // is nodes per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cfg->GetNodeCount()));
}
// With multiplier 10 the sizes are 1,000, 10,000, 100,000 and 1,000,000 statements.
BENCHMARK(BM_ConstCheckerPaths)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Qor::Bench

BENCHMARK_MAIN();
