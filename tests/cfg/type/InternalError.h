#pragma once

#include <string>

#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IR::Testing {

// Runs `action` and returns the condition text of the internal error it raised,
// or "<none>" when it raised none.
template <typename Action>
std::string InternalErrorOf(Action&& action) {
    Utility::ClearLastAssertion();
    try {
        action();
    } catch (const Utility::RukException&) {
        return Utility::LastAssertion().condition;
    }
    return "<none>";
}

}  // namespace Qor::IR::Testing
