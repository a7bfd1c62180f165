#pragma once

#include <array>
#include <vector>

#include "qorx/AnnotationSource.h"
#include "utility/WideString.h"

namespace Qor::Ombrix {

// The four spellings of one parameter annotation: old form, current form,
// old optional form, current optional form.
using AnnotationFamily = std::array<Utility::WideString, 4>;

// "__in", "_In_", "__in_opt", "_In_opt_".
extern const AnnotationFamily InAnnotations;
// "__inout", "_Inout_", "__inout_opt", "_Inout_opt_".
extern const AnnotationFamily InoutAnnotations;
// "__out", "_Out_", "__out_opt", "_Out_opt_".
extern const AnnotationFamily OutAnnotations;

// The index (0 to 3) of the family entry that the first matching annotation
// spells, or -1 when none does. Annotations are taken in the order given; a
// name matches an entry when it has the same characters (each byte widened on
// its own, as a signed char), case included. Null handles are skipped.
int FindAnnotation(const AnnotationFamily& family,
                   const std::vector<Qorx::AnnotationHandle>& annotations);

// The annotations written on parameter `parameterIndex`; none when there is no
// annotation source.
std::vector<Qorx::AnnotationHandle> GetParameterAnnotations(Qorx::AnnotationSource* annotations,
                                                            std::uint64_t parameterIndex);

}  // namespace Qor::Ombrix
