/*
 * Checks the per-kind table behind CfgNodeKind: each kind's numeric value, printable name and
 * initial successor slot count. Also checks that LocationManager interns locations and file names
 * and keeps their addresses stable as it grows.
 */
#include "cfg/cfg/CfgNodeKind.h"

#include <gtest/gtest.h>

#include "cfg/cfg/Location.h"
#include "tests/cfg/cfg/CfgTestSupport.h"

namespace Qor::IR {
namespace {

using Testing::InternalError;

// Rows follow the enum order, so a row's index must equal its kind's value. Switch starts with 0
// slots because its cases add them.
TEST(CfgNodeKindTest, NamesAndSlotCounts) {
    struct Row {
        CfgNodeKind kind;
        const char* name;
        std::size_t slots;
    };
    const Row rows[] = {
        {CfgNodeKind::Entry, "Entry", 1},
        {CfgNodeKind::Exit, "Exit", 0},
        {CfgNodeKind::ExceptionExit, "ExceptionExit", 0},
        {CfgNodeKind::Call, "Call", 2},
        {CfgNodeKind::CallReturn, "CallReturn", 1},
        {CfgNodeKind::CallUnwind, "CallUnwind", 1},
        {CfgNodeKind::Declaration, "Declaration", 1},
        {CfgNodeKind::StaticDeclarationBegin, "StaticDeclarationBegin", 1},
        {CfgNodeKind::StaticDeclarationEnd, "StaticDeclarationEnd", 1},
        {CfgNodeKind::EndScope, "EndScope", 0},
        {CfgNodeKind::Throw, "Throw", 1},
        {CfgNodeKind::CatchBegin, "CatchBegin", 1},
        {CfgNodeKind::CatchEnd, "CatchEnd", 1},
        {CfgNodeKind::Branch, "Branch", 2},
        {CfgNodeKind::Switch, "Switch", 0},
        {CfgNodeKind::Expression, "Expression", 1},
        {CfgNodeKind::Return, "Return", 1},
        {CfgNodeKind::Nop, "Nop", 0},
    };
    // The table must cover every kind.
    ASSERT_EQ(std::size(rows), kCfgNodeKindCount);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(rows[i].kind), i);
        EXPECT_STREQ(ToString(rows[i].kind), rows[i].name);
        EXPECT_EQ(GetInitialSuccessorCount(rows[i].kind), rows[i].slots) << rows[i].name;
    }
    // The table has 18 rows, which equals kCfgNodeKindCount, so 18 is the first value past the
    // last kind.
    EXPECT_EQ(InternalError([] { ToString(static_cast<CfgNodeKind>(18)); }),
              "!\"bad kind in ToString(CfgNodeKind)\"");
}

// An equal file, line and column give back the same Location pointer. Locations in one file share
// a single interned name buffer, which comparing data() pointers checks.
TEST(LocationManagerTest, InternsLocationsAndSharesFileNames) {
    auto locations = Utility::RefPtr<LocationManager>::Adopt(CreateLocationManager());
    std::string file = "src/a.cpp";
    const Location* a = locations->MakeLocation(file, 3, 7);
    // Changing the caller's string afterwards leaves the stored name untouched.
    file[0] = 'X';  // the manager keeps its own copy
    const Location* again = locations->MakeLocation("src/a.cpp", 3, 7);
    const Location* otherLine = locations->MakeLocation("src/a.cpp", 4, 7);
    const Location* otherFile = locations->MakeLocation("src/b.cpp", 3, 7);

    EXPECT_EQ(a, again);
    EXPECT_NE(a, otherLine);
    EXPECT_NE(a, otherFile);
    EXPECT_EQ(a->fileName, "src/a.cpp");
    EXPECT_EQ(a->line, 3u);
    EXPECT_EQ(a->column, 7u);
    EXPECT_EQ(a->fileName.data(), otherLine->fileName.data());
    EXPECT_EQ(locations->InternFileName("src/b.cpp").data(), otherFile->fileName.data());
    // There are three distinct locations, because the second request reused the first.
    EXPECT_EQ(locations->GetLocationCount(), 3u);

    // Addresses stay put while the tables grow.
    for (std::uint64_t line = 0; line < 5000; ++line) {
        locations->MakeLocation("file" + std::to_string(line % 50), line, 0);
    }
    // After 5000 more locations over 50 file names, the first location is still returned at the
    // same address with its name intact.
    EXPECT_EQ(locations->MakeLocation("src/a.cpp", 3, 7), a);
    EXPECT_EQ(a->fileName, "src/a.cpp");
}

}  // namespace
}  // namespace Qor::IR
