/*
 * Maps each node kind to its name and to the successor slots a new node of that kind gets, both
 * read from one table indexed by the enum value; a value outside the enum is an internal error.
 */
#include "cfg/cfg/CfgNodeKind.h"

#include "utility/Assert.h"

namespace Qor::IR {

namespace {

struct KindInfo {
    const char* name;
    std::size_t slots;
};

// Indexed by the kind's value.
constexpr KindInfo kKinds[kCfgNodeKindCount] = {
    {"Entry", 1},
    {"Exit", 0},
    {"ExceptionExit", 0},
    {"Call", 2},
    {"CallReturn", 1},
    {"CallUnwind", 1},
    {"Declaration", 1},
    {"StaticDeclarationBegin", 1},
    {"StaticDeclarationEnd", 1},
    {"EndScope", 0},
    {"Throw", 1},
    {"CatchBegin", 1},
    {"CatchEnd", 1},
    {"Branch", 2},
    {"Switch", 0},
    {"Expression", 1},
    {"Return", 1},
    {"Nop", 0},
};

}  // namespace

const char* ToString(CfgNodeKind kind) {
    auto value = static_cast<std::uint32_t>(kind);
    // The bound check comes before indexing, so an integer cast to CfgNodeKind beyond Nop (17)
    // fails instead of reading past the table.
    if (value >= kCfgNodeKindCount) {
        RUK_FAIL("!\"bad kind in ToString(CfgNodeKind)\"");
    }
    return kKinds[value].name;
}

std::size_t GetInitialSuccessorCount(CfgNodeKind kind) {
    auto value = static_cast<std::uint32_t>(kind);
    if (value >= kCfgNodeKindCount) {
        RUK_FAIL("!\"bad kind in GetInitialSuccessorCount(CfgNodeKind)\"");
    }
    return kKinds[value].slots;
}

}  // namespace Qor::IR
