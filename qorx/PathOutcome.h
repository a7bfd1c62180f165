#pragma once

#include <cstdint>

#include "qorx/QorxApi.h"

namespace Qor::Qorx {

// How an analysed path ended. Status 0 to 2: the path reached the function's
// end normally; larger values are the host's other endings.
class QORX_API PathOutcome {
public:
    virtual std::uint32_t GetStatus() = 0;

protected:
    ~PathOutcome() = default;
};

}  // namespace Qor::Qorx
