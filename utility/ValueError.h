#pragma once

#include <stdexcept>
#include <string>

namespace Qor::Utility {

// Raised when a setting or switch value cannot be read as the type asked for.
class ValueError : public std::runtime_error {
public:
    explicit ValueError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Qor::Utility
