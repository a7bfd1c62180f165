/*
 * Records failed assertions per thread and raises RukException for them, with file paths cut back
 * to their project-relative part.
 */
#include "utility/Assert.h"

#include <cstring>
#include <string_view>

#include "utility/RukException.h"

namespace Qor::Utility {

namespace {
// Each thread has its own record, so concurrent threads see only their own failures.
thread_local AssertionRecord lastAssertion;
}

std::string StripProjectPrefix(const char* file) {
    if (file == nullptr) {
        return {};
    }
    std::string_view path(file);
    // Paths are normally relative already (the build maps the source root away);
    // for absolute ones keep what follows the last top-level project directory.
    static constexpr std::string_view kTopDirectories[] = {
        "/utility/", "/cfg/", "/qorx/", "/extensions/", "/host/",
        "/frontend/", "/tools/", "/tests/", "/bench/", "/fuzz/"};
    if (!path.empty() && path.front() == '/') {
        std::size_t best = std::string_view::npos;
        // The latest match over all top directories wins: "/build/src/tools/sentrel/main.cpp"
        // keeps "tools/sentrel/main.cpp", and removing best + 1 characters also drops the leading
        // slash.
        for (auto top : kTopDirectories) {
            std::size_t at = path.rfind(top);
            if (at != std::string_view::npos && (best == std::string_view::npos || at > best)) {
                best = at;
            }
        }
        if (best != std::string_view::npos) {
            path.remove_prefix(best + 1);
        }
    }
    return std::string(path);
}

void AssertionFailed(const char* file, std::uint32_t line, const char* condition) {
    lastAssertion.file = StripProjectPrefix(file);
    lastAssertion.line = line;
    lastAssertion.condition = condition != nullptr ? condition : "";
    // The record is filled before the throw so a handler can read it through LastAssertion.
    throw RukException();
}

const AssertionRecord& LastAssertion() { return lastAssertion; }

void ClearLastAssertion() { lastAssertion = AssertionRecord{}; }

}  // namespace Qor::Utility
