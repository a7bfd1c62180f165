#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/symbol/SymbolKind.h"
#include "host/PluginLibrary.h"
#include "host/paths/PathDriver.h"
#include "qorx/ExtensionSite.h"
#include "qorx/QorXtension.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Ombrix::Testing {

// One function for the const checker: its parameters (with annotations) make
// the graph's formals and the function's type; the body is built with the
// FunctionBuilder. Finish gives the function its type (unless told not to)
// and then its function kind.
class ConstFunction {
public:
    explicit ConstFunction(std::string_view name = "f") : builder_(name) {}

    FunctionBuilder& Body() { return builder_; }
    IR::Cfg& Graph() { return builder_.Graph(); }

    // A formal parameter, appended to the formals and the function type.
    IR::Symbol* Param(std::string_view name, IR::Type* type,
                      std::initializer_list<std::string_view> annotations = {});
    // A formal whose symbol is a global variable.
    IR::Symbol* GlobalFormal(std::string_view name, IR::Type* type,
                             std::initializer_list<std::string_view> annotations = {});
    // Makes the function a member function: a method type whose first
    // parameter is the formal "this" of type `thisType`.
    IR::Symbol* This(IR::Type* thisType);
    void SetFunctionKind(std::uint32_t kind) { functionKind_ = kind; }
    // Given to the function's symbol at Finish (which makes the symbol).
    void SetVirtualKind(IR::VirtualKind kind) { virtualKind_ = kind; }
    void AddFunctionAnnotation(std::string_view annotation) {
        functionAnnotations_.emplace_back(annotation);
    }
    // Leaves the function without a type.
    void OmitType() { typed_ = false; }

    // A function symbol to call, of type void(parameters...).
    IR::Symbol* Callee(std::string_view name, std::initializer_list<IR::Type*> parameters);
    // A pointer to a function of type void(parameters...).
    IR::Type* FunctionPointer(std::initializer_list<IR::Type*> parameters);

    IR::Cfg& Finish();

private:
    void Annotate(IR::Symbol* symbol, std::initializer_list<std::string_view> annotations);

    FunctionBuilder builder_;
    std::vector<IR::Type*> parameterTypes_;
    bool method_ = false;
    bool typed_ = true;
    std::uint32_t functionKind_ = 0;
    IR::VirtualKind virtualKind_ = IR::VirtualKind::None;
    std::vector<std::string> functionAnnotations_;
};

// A function report of the const checker (no node).
inline Report FunctionReport(int id, std::u16string_view message) {
    return Report{nullptr, id, Utility::WideString(message)};
}

// A host running the plug-in's const checker (made through its factory) with
// the host's path analysis. The plug-in stays loaded while the host lives.
class ConstCheckerHost {
public:
    // Fails the current test when the plug-in or its factory is missing.
    ConstCheckerHost();
    ~ConstCheckerHost();

    bool IsReady() const { return extension_ != nullptr; }
    Qorx::QorXtension& Extension() { return *extension_; }
    Qorx::ExtensionSite& Site() { return site_; }

    // Runs the checker over `cfg` through RunPathAnalysis and returns its
    // reports in order.
    std::vector<Report> Run(IR::Cfg& cfg, const Host::PathBudget& budget = {});
    // What the last Run answered, and the site calls it made ("Begin", "End").
    Host::PathRunResult GetLastResult() const { return lastResult_; }
    const std::vector<std::string>& GetSiteCalls() const { return site_.calls; }
    // Reports made since the last Run or TakeReports.
    std::vector<Report> TakeReports() { return std::exchange(site_.reports, {}); }
    // The code edits of the reports made so far, one text per report.
    std::vector<Utility::WideString> TakeCodeEdits() { return std::exchange(site_.edits, {}); }

private:
    class RecordingSite final : public Qorx::ExtensionSite {
    public:
        void BeginFunction(Qorx::AnalysisExtension* extension, IR::Cfg* cfg) override;
        void EndFunction(Qorx::AnalysisExtension* extension) override;
        void ReportDefect(IR::CfgNode* node, int defectId, const Qorx::WideStringView* message,
                          const Qorx::WideStringView* codeEdits) override;
        void ReportFunctionDefect(int defectId, const Qorx::WideStringView* message,
                                  const Qorx::WideStringView* codeEdits) override;

        std::vector<std::string> calls;
        std::vector<Report> reports;
        // The code-edit text of each function report, in order.
        std::vector<Utility::WideString> edits;
    };

    std::unique_ptr<Host::PluginLibrary> plugin_;
    std::unique_ptr<Qorx::QorXtension> extension_;
    RecordingSite site_;
    Host::PathRunResult lastResult_ = Host::PathRunResult::Declined;
};

// One function and the reports the const checker must make for it, in order.
struct ConstCase {
    std::string name;
    std::function<std::vector<Report>(ConstFunction&)> build;
};

// Builds and runs each case, comparing the reports.
void ExpectConstReports(ConstCheckerHost& host, const std::vector<ConstCase>& cases);

}  // namespace Qor::Ombrix::Testing
