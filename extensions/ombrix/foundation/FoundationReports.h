#pragma once

#include <string_view>

#include "utility/WideString.h"

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The message formats of the const and annotation checker; `%s` is a name or
// an annotation spelling.
namespace FoundationMessages {
inline constexpr const char16_t* ParamCouldBeConst =
    u"Parameter '%s' could safely be declared const.";
inline constexpr const char16_t* InParamCouldBeConst =
    u"Parameter '%s' could safely be declared const. %s could then be removed as redundant.";
// For both the inout and the out family.
inline constexpr const char16_t* AnnotatedParamCouldBeConst =
    u"Parameter '%s' could safely be declared const. %s could then be removed as inaccurate.";
inline constexpr const char16_t* MemfunCouldBeConst =
    u"The member function '%s' could safely be declared const.";
inline constexpr const char16_t* InParamNonConst =
    u"Parameter '%s' is declared %s but not treated as const. This is a potentially misleading "
    u"annotation.";
inline constexpr const char16_t* ByValueParamHasInAnno =
    u"Parameter '%s' is being passed by value. The annotation here is redundant and should be "
    u"removed.";
inline constexpr const char16_t* ConstPtrParamHasInAnno =
    u"Parameter '%s' is being passed pointer to const. The annotation here is redundant and "
    u"should be removed.";
}  // namespace FoundationMessages

// A symbol's display name as wide text for a message (UTF-8 decoded).
Utility::WideString WidenName(std::string_view displayName);

// Formats `format` with `first` (and `second` for two-argument formats) and
// hands it to the extension's site as a defect of the current function, with
// an empty code-edit view. The site must have been set.
void ReportFunctionDefect(Qorx::AnalysisExtension& extension, int defectId, const char16_t* format,
                          const Utility::WideString& first);
void ReportFunctionDefect(Qorx::AnalysisExtension& extension, int defectId, const char16_t* format,
                          const Utility::WideString& first, const Utility::WideString& second);
// The same for a suggestion that carries `codeEdits` as its code-edit view
// (empty text: an empty view).
void ReportSuggestion(Qorx::AnalysisExtension& extension, int defectId,
                      const Utility::WideString& codeEdits, const char16_t* format,
                      const Utility::WideString& first);
void ReportSuggestion(Qorx::AnalysisExtension& extension, int defectId,
                      const Utility::WideString& codeEdits, const char16_t* format,
                      const Utility::WideString& first, const Utility::WideString& second);

}  // namespace Qor::Ombrix
