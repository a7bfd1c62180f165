#pragma once

#include <cstdint>
#include <string>

namespace Qor::Utility {

// The record of one failed framework assertion: the source file (relative to
// the repository), the line and the text of the condition as written.
struct AssertionRecord {
    std::string file;
    std::uint32_t line = 0;
    std::string condition;
};

// Records the failed check and raises RukException. Never returns.
[[noreturn]] void AssertionFailed(const char* file, std::uint32_t line, const char* condition);

// The most recent failed assertion on the calling thread (empty record when none).
// Tests use it to tell which internal check fired.
const AssertionRecord& LastAssertion();
void ClearLastAssertion();

// Removes the leading directories up to and including the repository root from
// a source path, so records read "cfg/type/TypeManager.cpp" wherever we were built.
std::string StripProjectPrefix(const char* file);

}  // namespace Qor::Utility

// Internal consistency check. On failure raises Qor::Utility::RukException;
// the condition text is recorded exactly as written at the call site.
#define RUK_ASSERT(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            ::Qor::Utility::AssertionFailed(__FILE__, __LINE__, #condition);           \
        }                                                                              \
    } while (false)

// Unconditional failure with a quoted reason, for checks written as `!"text"`.
#define RUK_FAIL(conditionText) ::Qor::Utility::AssertionFailed(__FILE__, __LINE__, conditionText)
