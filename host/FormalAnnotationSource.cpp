/*
 * Answers parameter-annotation queries from the IR: the formal at the index is looked up in the
 * graph, and its symbol's annotations are appended.
 */
#include "host/FormalAnnotationSource.h"

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"

namespace Qor::Host {

void FormalAnnotationSource::GetParameterAnnotations(
    std::vector<Qorx::AnnotationHandle>& annotations, std::uint64_t parameterIndex,
    std::uint64_t /*reserved*/) {
    const std::vector<IR::Expression*>& formals = cfg_.GetFormals();
    if (parameterIndex >= formals.size() || formals[parameterIndex] == nullptr) {
        return;
    }
    const IR::Symbol* symbol = formals[parameterIndex]->GetSymbol();
    if (symbol == nullptr) {
        return;
    }
    for (const IR::Annotation& annotation : symbol->GetAnnotations()) {
        // Handles point into the symbol's annotations, so they are valid only while the graph is.
        // Entries already in the vector are kept.
        annotations.push_back(&annotation);
    }
}

}  // namespace Qor::Host
