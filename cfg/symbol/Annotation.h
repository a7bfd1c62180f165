#pragma once

#include <string>

namespace Qor::IR {

// An annotation written on a declaration (for example "_In_" on a parameter).
struct Annotation {
    std::string name;
    bool operator==(const Annotation&) const = default;
};

}  // namespace Qor::IR
