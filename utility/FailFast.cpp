/*
 * Writes the reason, or a default text when it is null, to standard error, flushes it, then
 * aborts.
 */
#include "utility/FailFast.h"

#include <cstdio>
#include <cstdlib>

namespace Qor::Utility {

void FailFast(const char* reason) noexcept {
    std::fputs(reason != nullptr ? reason : "fail-fast", stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Qor::Utility
