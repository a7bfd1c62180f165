#pragma once

#include <cstddef>
#include <cstdint>

namespace Qor::IR {

enum class CfgNodeKind : std::uint32_t {
    Entry = 0,
    Exit = 1,
    ExceptionExit = 2,
    Call = 3,
    CallReturn = 4,
    CallUnwind = 5,
    Declaration = 6,
    StaticDeclarationBegin = 7,
    StaticDeclarationEnd = 8,
    EndScope = 9,
    Throw = 10,
    CatchBegin = 11,
    CatchEnd = 12,
    Branch = 13,
    Switch = 14,
    Expression = 15,
    Return = 16,
    Nop = 17,
};

constexpr std::uint32_t kCfgNodeKindCount = 18;

// "Entry", "Call", ...; any other value is the internal error
// "bad kind in ToString(CfgNodeKind)".
const char* ToString(CfgNodeKind kind);
// Successor slots a node of this kind gets when created (Switch: 0, grown later).
std::size_t GetInitialSuccessorCount(CfgNodeKind kind);

}  // namespace Qor::IR
