#pragma once

#include <exception>

namespace Qor::Utility {

// Raised by a failed framework assertion (an internal consistency check).
// Carries no data: the record of the failed check is kept by the assertion
// itself (see Assert.h).
class RukException : public std::exception {
public:
    const char* what() const noexcept override { return "RukException"; }
};

}  // namespace Qor::Utility
