#pragma once

namespace Qor::Utility {

// Stops the process at once: for programming errors that must not be caught
// (a required argument that is null, a read past the end of a checked view).
// Writes the reason to standard error first.
[[noreturn]] void FailFast(const char* reason) noexcept;

}  // namespace Qor::Utility

#define QOR_FAIL_FAST_IF(condition)                                  \
    do {                                                             \
        if (condition) {                                             \
            ::Qor::Utility::FailFast("fail-fast: " #condition);      \
        }                                                            \
    } while (false)

// A required pointer argument: null stops the process.
#define QOR_REQUIRE(pointer) QOR_FAIL_FAST_IF((pointer) == nullptr)
