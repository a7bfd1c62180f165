#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qor::IR {

// The set of warning numbers switched off at a point of the analysed source.
// Interned by a SuppressionManager: equal sets are the same pointer.
class Suppression {
public:
    virtual ~Suppression() = default;
    virtual std::size_t GetCount() const = 0;
    // The i-th number in ascending order; i >= count is an internal error.
    virtual std::uint32_t Get(std::size_t i) const = 0;
    virtual bool IsSuppressed(std::uint32_t number) const = 0;
    // "26490, 26494"
    virtual std::string ToString() const = 0;
};

}  // namespace Qor::IR
