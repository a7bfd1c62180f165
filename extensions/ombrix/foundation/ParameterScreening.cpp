// The screening of a function's parameters in AnalyzeFunction: which pointer
// parameters are tracked, and the annotation rules met on the way.
#include <string_view>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/foundation/AnnotationRedundancy.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "qorx/ExtensionSite.h"
#include "utility/FailFast.h"

namespace Qor::Ombrix {
namespace {

// The display name the IR gives a parameter without a name.
constexpr std::string_view kUnnamedParameter = "__formal";

}  // namespace

bool FoundationProfileXtension::AnalyzeFunction(Qorx::AnnotationSource* annotations, IR::Cfg* cfg) {
    Qorx::ExtensionSite* site = GetSite();
    QOR_REQUIRE(site);
    QOR_REQUIRE(cfg);
    // BeginFunction is called before any check, so the early return below can close the function
    // with EndFunction.
    site->BeginFunction(this, cfg);

    // State is reset here rather than after CompleteFunction, so it stays readable until the next
    // function starts. The set is rebuilt with the same bucket count and load factor as in the
    // constructor.
    trackedParams.clear();
    pendingTargets = ExpressionSet(kPendingTargetBuckets);
    pendingTargets.max_load_factor(1.0F);
    pathCompleted = false;

    const IR::Symbol* function = cfg->GetSymbol();
    if (function == nullptr || function->GetKind() != IR::SymbolKind::Function ||
        function->GetType() == nullptr) {
        // trackedParams stays empty, so no parameter can be reported for this graph.
        site->EndFunction(this);
        return false;
    }
    for (std::uint64_t i = 0; i < cfg->GetFormals().size(); ++i) {
        ScreenParameter(annotations, *cfg, i);
    }
    return true;
}

void FoundationProfileXtension::ScreenParameter(Qorx::AnnotationSource* annotations, IR::Cfg& cfg,
                                                std::uint64_t index) {
    const IR::Expression* formal = cfg.GetFormals()[index];
    if (formal == nullptr) {
        return;
    }
    const IR::Symbol* symbol = formal->GetSymbol();
    // Global-variable symbols in the formal list, and unnamed parameters, are neither tracked nor
    // checked for annotations.
    if (symbol == nullptr || symbol->GetKind() == IR::SymbolKind::GlobalVariable ||
        symbol->GetDisplayName() == kUnnamedParameter) {
        return;
    }
    const IR::Type* type = symbol->GetType();
    if (type == nullptr) {
        return;
    }
    const IR::TypeKind kind = type->GetResolvedKind();
    // Every non-pointer, non-reference parameter is passed by value and only gets the
    // redundant-annotation check.
    if (kind != IR::TypeKind::Pointer && kind != IR::TypeKind::Reference) {
        CheckByValueParameter(*this, annotations, index, *symbol);
        return;
    }
    if (kind == IR::TypeKind::Reference) {
        return;
    }
    const IR::Type* pointee = type->GetPointee();
    if (pointee == nullptr) {
        return;
    }
    const IR::TypeKind pointeeKind = pointee->GetResolvedKind();
    // Pointers to pointers, to void and to functions get no check at all. Example: `_In_ int** pp`
    // stops here and is never reported.
    if (pointeeKind == IR::TypeKind::Pointer || pointeeKind == IR::TypeKind::Void ||
        pointeeKind == IR::TypeKind::Function) {
        return;
    }
    const Qorx::PathExpr path(symbol);
    if (!path.IsValid()) {
        return;
    }
    // A pointer to const cannot become more const, so it only gets the redundant-annotation check.
    if (pointee->IsConst()) {
        CheckConstPointerParameter(*this, annotations, index, *symbol);
        return;
    }
    const IR::Type* pathType = path.Type();
    // The pointee type comes from the path's type. When that type is missing, null is passed.
    const Qorx::PathExpr derefPath =
        path.Deref(pathType != nullptr ? pathType->GetPointee() : nullptr, true);
    if (!derefPath.IsValid()) {
        return;
    }
    // The parameter starts with no use bits and an empty alias set, which BeginPaths fills.
    trackedParams.push_back(TrackedParam{path, derefPath, index, 0, {}});
}

}  // namespace Qor::Ombrix
