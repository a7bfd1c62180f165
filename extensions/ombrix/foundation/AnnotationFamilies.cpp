/*
 * Defines the three annotation families and finds which spelling of a family a parameter carries.
 * GetParameterAnnotations fetches the parameter's list from the annotation source. FindAnnotation
 * checks each annotation in that list against the four entries through SpellsEntry. It returns the
 * entry's index, so callers can quote the exact spelling in a message.
 */
#include "extensions/ombrix/foundation/AnnotationFamilies.h"

#include <string_view>

#include "cfg/symbol/Annotation.h"

namespace Qor::Ombrix {

const AnnotationFamily InAnnotations = {u"__in", u"_In_", u"__in_opt", u"_In_opt_"};
const AnnotationFamily InoutAnnotations = {u"__inout", u"_Inout_", u"__inout_opt", u"_Inout_opt_"};
const AnnotationFamily OutAnnotations = {u"__out", u"_Out_", u"__out_opt", u"_Out_opt_"};

namespace {

// Each byte, as a signed char, against one unit of the entry.
bool SpellsEntry(std::string_view name, const Utility::WideString& entry) {
    if (name.size() != entry.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A byte at or above 0x80 widens to a unit at or above 0xFF80, so a name with non-ASCII
        // bytes matches none of the ASCII entries defined here.
        if (static_cast<char16_t>(static_cast<signed char>(name[i])) != entry[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int FindAnnotation(const AnnotationFamily& family,
                   const std::vector<Qorx::AnnotationHandle>& annotations) {
    for (Qorx::AnnotationHandle annotation : annotations) {
        if (annotation == nullptr) {
            continue;
        }
        // All four entries are tried for one annotation before the next annotation, so the list
        // order decides and not the entry order.
        for (std::size_t k = 0; k < family.size(); ++k) {
            if (SpellsEntry(annotation->name, family[k])) {
                return static_cast<int>(k);
            }
        }
    }
    return -1;
}

std::vector<Qorx::AnnotationHandle> GetParameterAnnotations(Qorx::AnnotationSource* annotations,
                                                            std::uint64_t parameterIndex) {
    std::vector<Qorx::AnnotationHandle> found;
    if (annotations != nullptr) {
        annotations->GetParameterAnnotations(found, parameterIndex, 0);
    }
    return found;
}

}  // namespace Qor::Ombrix
