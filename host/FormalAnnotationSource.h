#pragma once

#include <cstdint>
#include <vector>

#include "qorx/AnnotationSource.h"

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Host {

// The annotations of a function's parameters as the IR records them: those of
// the symbol of each formal of the graph. The graph must outlive the source.
class FormalAnnotationSource final : public Qorx::AnnotationSource {
public:
    explicit FormalAnnotationSource(const IR::Cfg& cfg) : cfg_(cfg) {}

    // An index beyond the formals, or a formal without a symbol, appends nothing.
    void GetParameterAnnotations(std::vector<Qorx::AnnotationHandle>& annotations,
                                 std::uint64_t parameterIndex, std::uint64_t reserved) override;

private:
    const IR::Cfg& cfg_;
};

}  // namespace Qor::Host
