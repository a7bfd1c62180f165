#pragma once

#include <cstdint>
#include <vector>

#include "qorx/QorxApi.h"

namespace Qor::IR {
struct Annotation;
}  // namespace Qor::IR

namespace Qor::Qorx {

// An annotation as the host hands it out: its name is narrow text (empty for
// an annotation without a name). The host keeps the annotation alive for the
// function being analysed.
using AnnotationHandle = const IR::Annotation*;

// The annotations written on the declarations of the function under analysis.
class QORX_API AnnotationSource {
public:
    // Appends to `annotations` (which belongs to the caller) the annotations
    // written on the parameter with index `parameterIndex` of the graph's
    // formal list. `reserved` is 0. An index without a parameter appends nothing.
    virtual void GetParameterAnnotations(std::vector<AnnotationHandle>& annotations,
                                         std::uint64_t parameterIndex, std::uint64_t reserved) = 0;

protected:
    ~AnnotationSource() = default;
};

}  // namespace Qor::Qorx
