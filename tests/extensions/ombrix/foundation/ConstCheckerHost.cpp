/*
 * Builds functions for the const checker and runs them through the plug-in's foundation extension,
 * recording what comes back. ConstFunction wraps a FunctionBuilder: Param and GlobalFormal add
 * formals and record their types in call order, This also marks the function as a method, and
 * Finish applies the collected type, kind, virtual kind and annotations before finishing the
 * builder. ConstCheckerHost loads the library once, and each Run clears its RecordingSite and runs
 * path analysis. The site expects defects only at function level and also keeps the code edits.
 * ExpectConstReports drives a table of cases through a fresh ConstFunction each.
 */
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"

#include <gtest/gtest.h>

#include <utility>

#include "cfg/cfg/Cfg.h"
#include "cfg/symbol/Annotation.h"
#include "cfg/symbol/SymbolManager.h"
#include "host/paths/FoundationExtension.h"

namespace Qor::Ombrix::Testing {

// Looks up the symbol manager that owns the symbol and adds one Annotation per name, in the given
// order. An empty list adds nothing.
void ConstFunction::Annotate(IR::Symbol* symbol,
                             std::initializer_list<std::string_view> annotations) {
    IR::SymbolManager* symbols = builder_.Expressions().GetSymbolManager(symbol);
    for (std::string_view name : annotations) {
        symbols->AddAnnotation(symbol, IR::Annotation{std::string(name)});
    }
}

IR::Symbol* ConstFunction::Param(std::string_view name, IR::Type* type,
                                 std::initializer_list<std::string_view> annotations) {
    IR::Symbol* symbol = builder_.Parameter(name, type);
    Annotate(symbol, annotations);
    // The formal is added to the graph, and its type is appended in the same call. The function
    // type that Finish builds therefore lists parameters in the order they were declared.
    builder_.Graph().AddFormal(builder_.Sym(symbol));
    parameterTypes_.push_back(type);
    return symbol;
}

IR::Symbol* ConstFunction::GlobalFormal(std::string_view name, IR::Type* type,
                                        std::initializer_list<std::string_view> annotations) {
    // Made in the global symbol manager as a global variable rather than a parameter, yet recorded
    // as a formal and in parameterTypes_ exactly as Param does.
    IR::Symbol* symbol = builder_.Expressions().GetGlobalSymbolManager()->MakeVariable(
        name, IR::SymbolKind::GlobalVariable, type, nullptr);
    Annotate(symbol, annotations);
    builder_.Graph().AddFormal(builder_.Sym(symbol));
    parameterTypes_.push_back(type);
    return symbol;
}

IR::Symbol* ConstFunction::This(IR::Type* thisType) {
    // Set before Param runs, so Finish builds a Method type. "this" takes its place among the
    // formals in call order.
    method_ = true;
    return Param("this", thisType);
}

IR::Symbol* ConstFunction::Callee(std::string_view name,
                                  std::initializer_list<IR::Type*> parameters) {
    // Made as a global function returning void with the given parameter types; it is not added as
    // a formal.
    IR::Type* type =
        builder_.Types().MakeFunction(IR::TypeKind::Function, builder_.Void(),
                                      std::vector<IR::Type*>(parameters.begin(), parameters.end()));
    return builder_.Expressions().GetGlobalSymbolManager()->MakeFunction(name, type, nullptr);
}

IR::Type* ConstFunction::FunctionPointer(std::initializer_list<IR::Type*> parameters) {
    IR::Type* type =
        builder_.Types().MakeFunction(IR::TypeKind::Function, builder_.Void(),
                                      std::vector<IR::Type*>(parameters.begin(), parameters.end()));
    return builder_.PointerTo(type);
}

// Each step applies only when asked for: the type when typed_ is set, the function kind when it is
// nonzero, and virtual kind and annotations only when the graph has a function symbol.
IR::Cfg& ConstFunction::Finish() {
    IR::Cfg& cfg = builder_.Graph();
    if (typed_) {
        cfg.SetType(
            builder_.Types().MakeFunction(method_ ? IR::TypeKind::Method : IR::TypeKind::Function,
                                          builder_.Void(), parameterTypes_));
    }
    if (functionKind_ != 0) {
        builder_.SetFunctionKind(functionKind_);
    }
    IR::SymbolManager* globals = builder_.Expressions().GetGlobalSymbolManager();
    if (IR::Symbol* function = cfg.GetSymbol(); function != nullptr) {
        if (virtualKind_ != IR::VirtualKind::None) {
            globals->SetVirtualKind(function, virtualKind_, nullptr);
        }
        for (const std::string& annotation : functionAnnotations_) {
            globals->AddAnnotation(function, IR::Annotation{annotation});
        }
    }
    return builder_.Finish();
}

ConstCheckerHost::ConstCheckerHost() {
    std::string error;
    plugin_ = Host::PluginLibrary::Load(OMBRIX_PATH, error);
    // On a load failure the constructor records a test failure and returns without creating the
    // extension.
    if (!plugin_) {
        ADD_FAILURE() << "cannot load " << OMBRIX_PATH << ": " << error;
        return;
    }
    extension_ = Host::CreateFoundationExtension(*plugin_, error);
    if (!extension_) {
        ADD_FAILURE() << error;
    }
}

ConstCheckerHost::~ConstCheckerHost() {
    // The destructor body runs before any member is destroyed, so the extension is released before
    // plugin_ whatever the member order.
    extension_.reset();
}

std::vector<Report> ConstCheckerHost::Run(IR::Cfg& cfg, const Host::PathBudget& budget) {
    // Clearing the site first keeps each Run's calls, reports and edits limited to that run.
    site_.calls.clear();
    site_.reports.clear();
    site_.edits.clear();
    lastResult_ = Host::RunPathAnalysis(*extension_, cfg, site_, nullptr, budget);
    return TakeReports();
}

void ConstCheckerHost::RecordingSite::BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) {
    calls.push_back("Begin");
}

void ConstCheckerHost::RecordingSite::EndFunction(Qorx::AnalysisExtension*) {
    calls.push_back("End");
}

void ConstCheckerHost::RecordingSite::ReportDefect(IR::CfgNode* node, int defectId,
                                                   const Qorx::WideStringView* message,
                                                   const Qorx::WideStringView*) {
    // Any node-level report fails the test but is still recorded, so the comparison in
    // ExpectConstReports shows it.
    ADD_FAILURE() << "the const checker reported " << defectId << " at a node";
    reports.push_back(Report{node, defectId, Utility::WideString(*message)});
}

void ConstCheckerHost::RecordingSite::ReportFunctionDefect(int defectId,
                                                           const Qorx::WideStringView* message,
                                                           const Qorx::WideStringView* codeEdits) {
    // Function-level reports must pass an edits view, and an empty one must be {null, 0}. A null
    // view is stored as an empty edit string so edits stay one per report.
    EXPECT_NE(codeEdits, nullptr);
    if (codeEdits != nullptr && codeEdits->empty()) {
        EXPECT_EQ(codeEdits->data(), nullptr) << "an empty code-edit view is {null, 0}";
    }
    edits.emplace_back(codeEdits != nullptr ? Utility::WideString(*codeEdits) : u"");
    EXPECT_NE(message, nullptr);
    reports.push_back(
        Report{nullptr, defectId, message != nullptr ? Utility::WideString(*message) : u""});
}

void ExpectConstReports(ConstCheckerHost& host, const std::vector<ConstCase>& cases) {
    for (const ConstCase& c : cases) {
        // Each case builds into a fresh ConstFunction, and SCOPED_TRACE labels any failure with
        // the case's name.
        SCOPED_TRACE(c.name);
        ConstFunction function;
        std::vector<Report> expected = c.build(function);
        IR::Cfg& cfg = function.Finish();
        EXPECT_EQ(host.Run(cfg), expected);
    }
}

}  // namespace Qor::Ombrix::Testing
