// The verdicts at the end of a function: parameters that are only read
// through, and input annotations on parameters that are not.
#include <string_view>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/foundation/AnnotationFamilies.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "extensions/ombrix/foundation/FoundationReports.h"

namespace Qor::Ombrix {
namespace {

// The display name of the implicit object parameter.
constexpr std::string_view kThisParameter = "this";
// Function kinds whose parameters are never suggested const: constructors (2)
// and functions marked as not to be scanned (3).
constexpr std::uint32_t kConstructor = 2;
constexpr std::uint32_t kNotScanned = 3;

std::string_view FormalName(const IR::Cfg& cfg, std::uint64_t index) {
    const std::vector<IR::Expression*>& formals = cfg.GetFormals();
    if (index >= formals.size() || formals[index] == nullptr ||
        formals[index]->GetSymbol() == nullptr) {
        return {};
    }
    return formals[index]->GetSymbol()->GetDisplayName();
}

}  // namespace

void FoundationProfileXtension::CompleteFunction(Qorx::AnnotationSource* annotations,
                                                 IR::Cfg* cfg) {
    if (cfg == nullptr) {
        return;
    }
    const IR::Symbol* function = cfg->GetSymbol();
    const std::uint32_t functionKind = function != nullptr ? function->GetFunctionKind() : 0;
    const bool mayBeConst =
        pathCompleted && functionKind != kConstructor && functionKind != kNotScanned;

    for (const TrackedParam& param : trackedParams) {
        const std::vector<Qorx::AnnotationHandle> found =
            GetParameterAnnotations(annotations, param.parameterIndex);
        const std::string_view displayName = FormalName(*cfg, param.parameterIndex);
        const Utility::WideString name = WidenName(displayName);

        if (param.uses == Read && mayBeConst) {
            if (int k = FindAnnotation(InAnnotations, found); k >= 0) {
                ReportFunctionDefect(*this, DefectIds::InParamCouldBeConst,
                                     FoundationMessages::InParamCouldBeConst, name,
                                     InAnnotations[k]);
            } else if (k = FindAnnotation(InoutAnnotations, found); k >= 0) {
                ReportFunctionDefect(*this, DefectIds::InoutParamCouldBeConst,
                                     FoundationMessages::AnnotatedParamCouldBeConst, name,
                                     InoutAnnotations[k]);
            } else if (k = FindAnnotation(OutAnnotations, found); k >= 0) {
                ReportFunctionDefect(*this, DefectIds::OutParamCouldBeConst,
                                     FoundationMessages::AnnotatedParamCouldBeConst, name,
                                     OutAnnotations[k]);
            } else if (displayName != kThisParameter) {
                ReportFunctionDefect(*this, DefectIds::ParamCouldBeConst,
                                     FoundationMessages::ParamCouldBeConst, name);
            } else {
                ReportFunctionDefect(
                    *this, DefectIds::MemfunCouldBeConst, FoundationMessages::MemfunCouldBeConst,
                    WidenName(function != nullptr ? function->GetDisplayName() : ""));
            }
        } else if (int k = FindAnnotation(InAnnotations, found); k >= 0) {
            ReportFunctionDefect(*this, DefectIds::InParamNonConst,
                                 FoundationMessages::InParamNonConst, name, InAnnotations[k]);
        }
    }
}

}  // namespace Qor::Ombrix
