#pragma once

#include <cstdint>

namespace Qor::Ombrix {

// How a tracked parameter has been used so far, as bits. A parameter is only
// read through when its uses are exactly Read.
enum UseKind : std::uint32_t {
    Read = 1,
    Write = 2,
    ReadWrite = Read | Write,
    // A value of pointer, reference or unknown type was copied out of it.
    Escape = 4,
};

}  // namespace Qor::Ombrix
