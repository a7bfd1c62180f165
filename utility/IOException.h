#pragma once

#include <stdexcept>
#include <string>

namespace Qor::Utility {

// Raised by streams and readers of stored data; the message is the one the
// failing operation gives ("Bad data", "End of file", ...).
class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
};

}  // namespace Qor::Utility
