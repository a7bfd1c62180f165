/*
 * Tests UndecorateName, which turns a decorated linker name into its qualified name without
 * parameters and returns whether it succeeded. Tables check successful results and inputs that
 * must fail with the output string untouched. Further tests check that the output is capped at 999
 * characters, that deeply nested or huge inputs fail, and that random edits of valid names never
 * yield an empty or over-long success.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cfg/symbol/Symbol.h"

namespace Qor::IR {
namespace {

TEST(UndecorateNameTest, NameOnly) {
    struct {
        const char* decorated;
        const char* name;
    } rows[] = {
        // Itanium names: parameter lists, return types and cv-qualifiers dropped.
        {"_Z3foov", "foo"},
        {"_ZN2ns3fooEi", "ns::foo"},
        {"_ZNK2ns1A3getEv", "ns::A::get"},
        {"_Z3maxIiET_S0_S0_", "max<int>"},
        {"_ZN1AclEi", "A::operator()"},
        {"_ZN1AixEi", "A::operator[]"},
        {"_ZN1AcviEv", "A::operator int"},
        {"_ZlsRSoRK1A", "operator<<"},
        {"_ZltI1AEbRKT_S3_", "operator< <A>"},
        {"_ZN1AnwEm", "A::operator new"},
        {"_ZN12_GLOBAL__N_13fooEv", "(anonymous namespace)::foo"},
        {"_ZZ4mainENKUlvE_clEv", "main::{lambda()#1}::operator()"},
        {"_ZN2ns1xE", "ns::x"},
        {"_Z1vIiE", "v<int>"},
        {"_ZL6helperv", "helper"},
        {"_Z3foov.cold", "foo"},
        {"_ZN1A1fB5cxx11Ev", "A::f[abi:cxx11]"},
        {"_ZTV1A", "vtable for A"},
        {"_ZGVZ1fvE1x", "guard variable for f()::x"},
        // The simple decorated form.
        {"?x@@3HA", "x"},
        {"?foo@Bar@@QEAAXXZ", "Bar::foo"},
        {"?foo@Bar@Baz@@QEAAXXZ", "Baz::Bar::foo"},
        {"?f@@", "f"},
    };
    for (const auto& row : rows) {
        // Starting from a known value shows that a success really overwrites the output rather
        // than leaving it as it was.
        std::string out = "unchanged";
        EXPECT_TRUE(UndecorateName(row.decorated, out)) << row.decorated;
        EXPECT_EQ(out, row.name) << row.decorated;
    }
}

TEST(UndecorateNameTest, FailuresLeaveTheOutputAlone) {
    const std::string_view rows[] = {
        "",
        "plain",
        "_Z",
        "_Zgarbage",
        "_Z3foo(",
        "?",
        "?@@",
        "?x",
        "?x@y",
        "??0A@@QEAA@XZ",
        "?$tmpl@H@@",
        "?foo@1@@",
        "?f o@@",
        "_ZPFPFivEiE",  // a type, not a name
        std::string_view("_Z3foov\0x", 9),
        // A function returning a pointer to function is written around its name.
        "_Z1fIiEPFivEv",
    };
    for (std::string_view decorated : rows) {
        // On failure the output must keep its old value, so callers can pass a string they still
        // need.
        std::string out = "unchanged";
        EXPECT_FALSE(UndecorateName(decorated, out)) << decorated;
        EXPECT_EQ(out, "unchanged");
    }
}

TEST(UndecorateNameTest, OutputIsBoundedAndHugeInputsFail) {
    std::string longName(1000, 'a');
    std::string out;
    // The name is 1000 characters long, given as the length prefix "1000" after "_Z"; the call
    // still succeeds, but the output is cut to its first 999 characters.
    ASSERT_TRUE(UndecorateName("_Z" + std::to_string(longName.size()) + longName + "v", out));
    EXPECT_EQ(out, longName.substr(0, 999));

    std::string nested = "_Z";
    for (int i = 0; i < 100000; ++i) {
        nested += 'P';
    }
    nested += "i";
    // 100000 nested pointer markers before the type must fail rather than recurse or loop without
    // limit.
    EXPECT_FALSE(UndecorateName(nested, out));
    // A length prefix of 2^20 digits names a count too large to hold, so the call must fail.
    std::string huge = "_ZN" + std::string(1 << 20, '1') + "E";
    EXPECT_FALSE(UndecorateName(huge, out));
}

TEST(UndecorateNameTest, ArbitraryInputNeverCrashes) {
    // A fixed seed makes the mutated names, and so any failure, the same on every run.
    std::mt19937 rng(26490);
    const std::string seeds[] = {"_ZN2ns3fooEi", "_ZZ4mainENKUlvE_clEv", "_Z3maxIiET_S0_S0_",
                                 "?foo@Bar@@QEAAXXZ", "_ZlsRSoRK1A"};
    const std::string alphabet = "_ZNESTIPRKVv0123456789@?$lsiclUB";
    for (int i = 0; i < 20000; ++i) {
        std::string s = seeds[rng() % std::size(seeds)];
        // Each round makes 1 to 6 random replace, insert or erase edits on one of the valid seed
        // names.
        int edits = 1 + static_cast<int>(rng() % 6);
        // The loop stops early if the erases empty the string, since rng() % s.size() would then
        // divide by zero.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0:
                    s[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    s.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                default:
                    s.erase(at, 1);
                    break;
            }
        }
        std::string out;
        // Only successful results are checked; either result is acceptable, as long as the call
        // returns.
        if (UndecorateName(s, out)) {
            EXPECT_FALSE(out.empty());
            EXPECT_LE(out.size(), 999u);
        }
    }
}

}  // namespace
}  // namespace Qor::IR
