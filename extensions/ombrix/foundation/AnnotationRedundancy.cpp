/*
 * Reports input annotations that a parameter's type already makes redundant. Both public rules
 * funnel into CheckInputAnnotation and differ only in the defect id and message format they pass.
 * If any of the four input spellings is present, the result is one function defect that names the
 * parameter.
 */
#include "extensions/ombrix/foundation/AnnotationRedundancy.h"

#include "cfg/symbol/Symbol.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/foundation/AnnotationFamilies.h"
#include "extensions/ombrix/foundation/FoundationReports.h"

namespace Qor::Ombrix {
namespace {

void CheckInputAnnotation(Qorx::AnalysisExtension& extension, Qorx::AnnotationSource* annotations,
                          std::uint64_t index, const IR::Symbol& parameter, int defectId,
                          const char16_t* format) {
    // A null annotation source yields an empty list, so FindAnnotation returns -1 and nothing is
    // reported.
    if (FindAnnotation(InAnnotations, GetParameterAnnotations(annotations, index)) >= 0) {
        // Only the parameter's name is formatted into the message; the matched spelling is not.
        ReportFunctionDefect(extension, defectId, format, WidenName(parameter.GetDisplayName()));
    }
}

}  // namespace

void CheckByValueParameter(Qorx::AnalysisExtension& extension, Qorx::AnnotationSource* annotations,
                           std::uint64_t index, const IR::Symbol& parameter) {
    CheckInputAnnotation(extension, annotations, index, parameter, DefectIds::ByValueParamHasInAnno,
                         FoundationMessages::ByValueParamHasInAnno);
}

void CheckConstPointerParameter(Qorx::AnalysisExtension& extension,
                                Qorx::AnnotationSource* annotations, std::uint64_t index,
                                const IR::Symbol& parameter) {
    CheckInputAnnotation(extension, annotations, index, parameter,
                         DefectIds::ConstPtrParamHasInAnno,
                         FoundationMessages::ConstPtrParamHasInAnno);
}

}  // namespace Qor::Ombrix
