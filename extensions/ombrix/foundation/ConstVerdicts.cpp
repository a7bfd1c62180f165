// The verdicts at the end of a function: parameters that are only read
// through, and input annotations on parameters that are not.
#include <string_view>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/foundation/AnnotationFamilies.h"
#include "extensions/ombrix/foundation/ConstSuggestions.h"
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

// Null when the index is past the formal list or the slot is empty. CompleteFunction then uses an
// empty name and does not let the missing symbol block a suggestion.
const IR::Symbol* FormalSymbol(const IR::Cfg& cfg, std::uint64_t index) {
    const std::vector<IR::Expression*>& formals = cfg.GetFormals();
    if (index >= formals.size() || formals[index] == nullptr) {
        return nullptr;
    }
    return formals[index]->GetSymbol();
}

// Whether a tracked parameter that is only read through may be suggested
// const: the suggestion must compile and keep the function's meaning.
bool MaySuggest(const IR::Symbol* function, const IR::Symbol* parameter, bool isThis,
                bool logicalConstness) {
    // `this` is judged by the member function's own facts. A null function symbol, like a null
    // parameter symbol below, does not block the suggestion.
    if (isThis) {
        return function == nullptr || MayBecomeConst(*function, logicalConstness);
    }
    return parameter == nullptr || ParameterMayBecomeConst(function, *parameter, logicalConstness);
}

Utility::WideString EditsOf(const IR::Symbol* symbol) {
    return symbol != nullptr ? WidenName(ConstEdits(*symbol)) : Utility::WideString();
}

}  // namespace

void FoundationProfileXtension::CompleteFunction(Qorx::AnnotationSource* annotations,
                                                 IR::Cfg* cfg) {
    if (cfg == nullptr) {
        return;
    }
    const IR::Symbol* function = cfg->GetSymbol();
    const std::uint32_t functionKind = function != nullptr ? function->GetFunctionKind() : 0;
    // pathCompleted is set by EndPath. When mayBeConst is false, every tracked parameter goes to
    // the input-annotation branch at the end, even one that was only read.
    const bool mayBeConst =
        pathCompleted && functionKind != kConstructor && functionKind != kNotScanned;
    // Read once for the whole function, not once per parameter.
    const bool logicalConstness = LogicalConstness();

    for (const TrackedParam& param : trackedParams) {
        const std::vector<Qorx::AnnotationHandle> found =
            GetParameterAnnotations(annotations, param.parameterIndex);
        const IR::Symbol* parameter = FormalSymbol(*cfg, param.parameterIndex);
        const std::string_view displayName =
            parameter != nullptr ? parameter->GetDisplayName() : std::string_view();
        const Utility::WideString name = WidenName(displayName);
        // The implicit object parameter is recognised only by its display name. For it, the
        // suggestion is to make the member function const.
        const bool isThis = displayName == kThisParameter;

        // Requires exactly the Read bits. A parameter never used (0), or one also written or
        // escaped, fails. Example: with Read and Write both seen and `_In_` present, the parameter
        // reaches the last branch and is reported as misleading.
        if (param.uses == Read && mayBeConst) {
            if (!MaySuggest(function, parameter, isThis, logicalConstness)) {
                // A blocked suggestion also skips the input-annotation check, so such a parameter
                // gets no report at all.
                continue;
            }
            const Utility::WideString edits = EditsOf(parameter);
            // Families are tried in the order in, inout, out. A parameter annotated both `_In_`
            // and `_Out_` is therefore reported with the in message, which names the matched
            // spelling.
            if (int k = FindAnnotation(InAnnotations, found); k >= 0) {
                ReportSuggestion(*this, DefectIds::InParamCouldBeConst, edits,
                                 FoundationMessages::InParamCouldBeConst, name, InAnnotations[k]);
            } else if (k = FindAnnotation(InoutAnnotations, found); k >= 0) {
                ReportSuggestion(*this, DefectIds::InoutParamCouldBeConst, edits,
                                 FoundationMessages::AnnotatedParamCouldBeConst, name,
                                 InoutAnnotations[k]);
            } else if (k = FindAnnotation(OutAnnotations, found); k >= 0) {
                ReportSuggestion(*this, DefectIds::OutParamCouldBeConst, edits,
                                 FoundationMessages::AnnotatedParamCouldBeConst, name,
                                 OutAnnotations[k]);
            } else if (!isThis) {
                // An unannotated ordinary parameter gets the plain suggestion with its own edits.
                ReportSuggestion(*this, DefectIds::ParamCouldBeConst, edits,
                                 FoundationMessages::ParamCouldBeConst, name);
            } else {
                // For `this`, both the edits and the name in the message come from the function
                // symbol, not from the parameter.
                ReportSuggestion(*this, DefectIds::MemfunCouldBeConst, EditsOf(function),
                                 FoundationMessages::MemfunCouldBeConst,
                                 WidenName(function != nullptr ? function->GetDisplayName() : ""));
            }
        } else if (int k = FindAnnotation(InAnnotations, found); k >= 0) {
            // Only the in family counts as misleading on a parameter that is not proven read-only.
            // Inout and out annotations are left alone here.
            ReportFunctionDefect(*this, DefectIds::InParamNonConst,
                                 FoundationMessages::InParamNonConst, name, InAnnotations[k]);
        }
    }
}

}  // namespace Qor::Ombrix
