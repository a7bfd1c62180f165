#pragma once

#include <cstdint>

namespace Qor::IR {
class Symbol;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
class AnnotationSource;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// Input annotations that the parameter's type makes redundant. Both rules ask
// for the annotations of parameter `index` and report, through `extension`'s
// site, when one of them is an input annotation ("__in", "_In_", "__in_opt",
// "_In_opt_"); the report names `parameter`.

// 26450: a parameter passed by value (its type is neither pointer nor reference).
void CheckByValueParameter(Qorx::AnalysisExtension& extension, Qorx::AnnotationSource* annotations,
                           std::uint64_t index, const IR::Symbol& parameter);
// 26452: a pointer parameter whose pointee is const.
void CheckConstPointerParameter(Qorx::AnalysisExtension& extension,
                                Qorx::AnnotationSource* annotations, std::uint64_t index,
                                const IR::Symbol& parameter);

}  // namespace Qor::Ombrix
