#pragma once

#include <cstddef>
#include <cstdint>

#include "qorx/QorxApi.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Qorx {

// A shared list of the host's abstract location ids (64-bit), handed out by
// PathState::GetAliases. Reference counted: the receiver releases it.
class QORX_API LocationList : public Utility::ReferenceCounted {
public:
    virtual std::size_t Count() const = 0;
    // The id at `index`; `index` must be below Count() (otherwise
    // std::out_of_range).
    virtual std::uint64_t Get(std::size_t index) const = 0;
};

}  // namespace Qor::Qorx
