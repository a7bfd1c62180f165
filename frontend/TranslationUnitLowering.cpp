/*
 * Turns each selected function body and global initialiser of a parsed unit into its own IR graph,
 * all built in one IR context per unit. HandleTranslationUnit sets up the per-unit services:
 * naming, source locations, type lowering, declaration symbols, call behaviour and function
 * selection. It wires TypeLowering and DeclSymbols to each other, then drains a queue seeded by
 * the selection. Lowering can find further functions, which join the back of the same queue. Lower
 * names one item, filters it, builds and finishes its graph, counts any failure by reason and
 * passes each successful graph to the sink.
 */
#include "frontend/TranslationUnitLowering.h"

#include <deque>
#include <exception>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "cfg/expr/ExpressionManager.h"
#include "clang/AST/ASTConsumer.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "frontend/CallBehaviour.h"
#include "frontend/DeclSymbols.h"
#include "frontend/ErroneousCode.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/FunctionSelection.h"
#include "frontend/IrContext.h"
#include "frontend/Locations.h"
#include "frontend/LoweringContext.h"
#include "frontend/MemberHelpers.h"
#include "frontend/SymbolNaming.h"
#include "frontend/TypeLowering.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::FrontEnd {

namespace {

class LoweringConsumer : public clang::ASTConsumer {
public:
    LoweringConsumer(const FrontEndOptions& options, const FunctionSink& sink, FrontEndStats& stats,
                     std::exception_ptr& sinkFailure)
        : options_(options), sink_(sink), stats_(stats), sinkFailure_(sinkFailure) {}

    void HandleTranslationUnit(clang::ASTContext& ast) override {
        IrContext ir;
        // The unit's graph manager is handed out before any graph is created in it.
        if (options_.unitManagerSink) {
            options_.unitManagerSink(ir.Cfgs());
        }
        SymbolNaming naming(ast);
        LocationMapper locations(ast.getSourceManager(), ir.Locations(), &ast.getLangOpts(),
                                 options_.placesAfterUnit);
        // Stays empty unless method recording is on. The lambda holds `locations` and `options_`
        // by reference, and both outlive `types`, which keeps it.
        std::function<bool(const clang::RecordDecl*)> recordMethods;
        if (options_.recordMethods) {
            recordMethods = [&](const clang::RecordDecl* record) {
                return options_.includeSystemFunctions ||
                       locations.IsUserCode(record->getLocation());
            };
        }
        TypeLowering types(ast, ir.Types(), naming, stats_, recordMethods);
        DeclSymbols symbols(ir, types, naming);
        // TypeLowering and DeclSymbols need each other, so the back pointer is set only after both
        // exist; FillBody records methods only once it is set.
        types.SetDeclSymbols(&symbols);
        CallBehaviour calls(options_.callBehaviour, symbols);
        FunctionSelection selection(ast, locations, options_.includeSystemFunctions);

        std::vector<FunctionSelection::Item> collected = selection.Collect();
        // A deque lets discovered functions join the back while items are taken from the front.
        std::deque<FunctionSelection::Item> work(collected.begin(), collected.end());
        MemberHelpers helpers(ast);
        // `helpers` is passed only when members set by helpers are wanted; otherwise the context
        // holds null.
        LoweringContext tu{ast,
                           ir,
                           naming,
                           types,
                           symbols,
                           locations,
                           calls,
                           stats_,
                           options_,
                           {},
                           options_.membersSetByHelpers ? &helpers : nullptr};
        // A function met during lowering is queued, with a null global, only if the selection
        // accepts it; it is lowered after everything already waiting.
        tu.discovered = [&](const clang::FunctionDecl* function) {
            if (selection.Accepts(function)) {
                work.push_back(FunctionSelection::Item{function, nullptr});
            }
        };
        // The difference from this count gives the expressions this unit added, since the manager
        // may already hold some.
        std::size_t expressionsBefore = ir.Expressions().GetExpressionCount();
        ++stats_.translationUnits;
        // After a sink failure the loop stops, and queued items are left unlowered.
        while (!work.empty() && !sinkFailure_) {
            FunctionSelection::Item item = work.front();
            work.pop_front();
            Lower(tu, item);
        }
        stats_.expressions += ir.Expressions().GetExpressionCount() - expressionsBefore;
    }

private:
    void Lower(LoweringContext& tu, const FunctionSelection::Item& item) {
        std::string name;
        // A global's item gets the name of its synthetic initialisation function; a naming
        // exception skips the item under "naming: " plus its message.
        try {
            name = item.function != nullptr
                       ? tu.symbols.FunctionName(item.function)
                       : SymbolNaming::InitFunctionName(tu.symbols.GlobalName(item.global));
        } catch (const std::exception& error) {
            ++stats_.skippedFunctions[std::string("naming: ") + error.what()];
            return;
        }
        if (options_.functionFilter && !options_.functionFilter(name)) {
            return;
        }
        const clang::Stmt* code =
            item.function != nullptr ? item.function->getBody() : item.global->getInit();
        // The scan runs only after Clang has reported some error, so error-free units never pay
        // for it.
        if (tu.ast.getDiagnostics().hasErrorOccurred() && ContainsCompileErrors(code)) {
            ++stats_.skippedFunctions["compile errors in the function"];
            return;
        }
        Utility::RefPtr<IR::Cfg> cfg;
        try {
            cfg = Utility::RefPtr<IR::Cfg>::Adopt(tu.ir.Cfgs().CreateCfg(name));
            FunctionLowerer lowerer(tu, *cfg);
            if (item.function != nullptr) {
                lowerer.LowerFunction(item.function);
            } else {
                lowerer.LowerGlobalInitialisation(item.global);
            }
            // A graph is finished and topologically numbered before it is counted or handed to the
            // sink.
            tu.ir.Cfgs().FinishCfg(cfg.get());
            cfg->EnsureTopoIds();
        } catch (const Utility::RukException&) {
            ++stats_.skippedFunctions["internal error: " + Utility::LastAssertion().condition];
            return;
        } catch (const std::exception& error) {
            ++stats_.skippedFunctions[error.what()];
            return;
        }
        // Only graphs that were built without an exception are counted, whether or not a sink is
        // set.
        ++stats_.functions;
        stats_.nodes += cfg->GetNodeCount();
        if (sink_) {
            try {
                sink_(*cfg);
            } catch (...) {
                // Stored rather than thrown through Clang's frames; the queue loop sees it and
                // stops.
                sinkFailure_ = std::current_exception();
            }
        }
    }

    // All four are held by reference and must outlive the consumer.
    const FrontEndOptions& options_;
    const FunctionSink& sink_;
    FrontEndStats& stats_;
    std::exception_ptr& sinkFailure_;
};

}  // namespace

std::unique_ptr<clang::ASTConsumer> MakeLoweringConsumer(const FrontEndOptions& options,
                                                         const FunctionSink& sink,
                                                         FrontEndStats& stats,
                                                         std::exception_ptr& sinkFailure) {
    return std::make_unique<LoweringConsumer>(options, sink, stats, sinkFailure);
}

}  // namespace Qor::FrontEnd
