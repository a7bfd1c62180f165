/*
 * Tests MakeDisplayName, which turns a stored symbol name into the name shown to users, with a
 * flag for global symbols. A table of name, flag and expected result covers the prefix forms, the
 * trailing @number suffix and, for globals, undecoration. A second test checks that the symbol
 * Make calls store that display name, and a third feeds a long prefix chain and random byte
 * strings and bounds the output length.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {
namespace {

// Each #init# prefix wraps the rest of the name in this text followed by a closing pair of quotes,
// so nested prefixes nest the wrapping.
const std::string kInit = "`static initializer for '";

TEST(DisplayNameTest, Rules) {
    struct {
        const char* name;
        bool isGlobal;
        std::string display;
    } rows[] = {
        {"", false, ""},
        {"", true, ""},
        {"#static#counter#12", false, "counter"},
        {"#static#counter", true, "counter"},
        {"#static#x@4", false, "x"},
        {"#static##", false, ""},
        {"#init#g_table", true, kInit + "g_table''"},
        {"#init#g_table", false, kInit + "g_table''"},
        {"#init##static#n#1", false, kInit + "n''"},
        {"#init##init#a", false, kInit + kInit + "a''''"},
        {"#init#", false, kInit + "''"},
        {"__JS_handler", false, "handler"},
        {"__TSQL_proc", true, "proc"},
        {"__VBS_x@3", false, "x@3"},
        {"#temp#5", false, "temp"},
        {"#temp", false, "temp"},
        {"#", false, ""},
        {"i@3", false, "i"},
        {"x@", false, "x"},
        {"abc", false, "abc"},
        {"abc123", false, "abc123"},
        {"@12", false, ""},
        {"123", false, "123"},
        {"a@b@1", false, "a@b"},
        // Globals go through undecoration, then the number-suffix rule.
        {"g@2", true, "g"},
        {"#temp#5", true, "#temp#5"},
        {"_ZN2ns1gE", true, "ns::g"},
        {"?g@ns@@3HA", true, "ns::g"},
        {"?g@ns@@3HA", false, "ns::g"},
        // Non-globals that are not "?"-decorated keep their names.
        {"_ZN2ns1gE", false, "_ZN2ns1gE"},
        {"?bad?@@", false, "?bad?@"},
        {"?x@7", true, "?x"},
    };
    // The failure message shows the input name and whether it was tried as a global.
    for (const auto& row : rows) {
        EXPECT_EQ(MakeDisplayName(row.name, row.isGlobal), row.display)
            << row.name << (row.isGlobal ? " (global)" : "");
    }
}

TEST(DisplayNameTest, SymbolsGetTheirDisplayNameWhenMade) {
    auto sm = Utility::RefPtr<SymbolManager>::Adopt(CreateSymbolManager());
    EXPECT_EQ(sm->MakeVariable("_ZN2ns1gE", SymbolKind::GlobalVariable, nullptr, nullptr)
                  ->GetDisplayName(),
              "ns::g");
    EXPECT_EQ(sm->MakeVariable("i@3", SymbolKind::Local, nullptr, nullptr)->GetDisplayName(), "i");
    EXPECT_EQ(sm->MakeFunction("?f@@YAXXZ", nullptr, nullptr)->GetDisplayName(), "f");
    // The view holds a trailing NUL byte; the display name comes out without it.
    EXPECT_EQ(sm->MakeTypeSymbol(std::string_view("int\0", 4), nullptr, nullptr)->GetDisplayName(),
              "int");
}

TEST(DisplayNameTest, LongPrefixChainsAndArbitraryBytesAreHandled) {
    std::string chain;
    for (int i = 0; i < 20000; ++i) {
        chain += "#init#";
    }
    std::string display = MakeDisplayName(chain + "x", false);
    // Each of the 20000 prefixes adds kInit (25 characters) plus two closing quotes, and x adds
    // one: 20000 × 27 + 1 = 540001 characters.
    EXPECT_EQ(display.size(), 20000 * (kInit.size() + 2) + 1);

    // A fixed seed makes the random names, and so any failure, the same on every run.
    std::mt19937 rng(26481);
    const std::string alphabet = "#?@_Zstaticn0123456789:$ \x80\xff";
    for (int i = 0; i < 20000; ++i) {
        std::string name;
        int length = static_cast<int>(rng() % 40);
        for (int j = 0; j < length; ++j) {
            name += alphabet[rng() % alphabet.size()];
        }
        std::string global = MakeDisplayName(name, true);
        std::string local = MakeDisplayName(name, false);
        // The bounds only check that output stays proportional to input: globals may add up to
        // 1000 characters, and locals may grow to ten times the name's length.
        EXPECT_LE(global.size(), 1000u + name.size());
        EXPECT_LE(local.size(), name.size() * 10);
    }
}

}  // namespace
}  // namespace Qor::IR
