#include "host/findings/Finding.h"

#include <gtest/gtest.h>

namespace Qor::Host {
namespace {

TEST(FindingTest, MergesAcrossFunctionsAndKeepsRepeatsWithinOne) {
    const Finding a9{"/a.cpp", 9, 2, 26482, "m"};
    const Finding a9other{"/a.cpp", 9, 2, 26481, "m"};
    const Finding a9text{"/a.cpp", 9, 2, 26482, "m2"};
    const Finding a9first{"/a.cpp", 9, 1, 26490, "m"};
    const Finding a10{"/a.cpp", 10, 1, 26481, "m"};
    const Finding b1{"/b.cpp", 1, 1, 26481, "m"};
    // Two units saw the header function of /b.cpp; one function reported a9 twice,
    // another (an instantiation of the same template) once.
    const std::vector<std::vector<Finding>> groups = {
        {b1, a9, a10, a9},
        {a9text, a9first, a9other, a9},
        {b1},
        {},
    };
    const std::vector<Finding> expected = {a9first, a9other, a9, a9, a9text, a10, b1};
    EXPECT_EQ(MergeFunctionFindings(groups), expected);
    EXPECT_TRUE(MergeFunctionFindings({}).empty());

    // One function alone: its findings in report order, repeats kept.
    const std::pair<std::vector<Finding>, std::vector<Finding>> alone[] = {
        {{a9first, a10, b1}, {a9first, a10, b1}},
        {{b1, a10, a9first}, {a9first, a10, b1}},
        {{a9, a9text, a9}, {a9, a9, a9text}},
    };
    for (const auto& [group, sorted] : alone) {
        EXPECT_EQ(MergeFunctionFindings({group}), sorted);
    }
}

TEST(FindingTest, FindingsWithARegionAreOnePerPlaceWhateverTheirMessages) {
    auto at = [](std::uint64_t column, int id, const char* message, SourceSpan region) {
        Finding finding{"/a.cpp", 4, column, id, message};
        finding.region = region;
        return finding;
    };
    const SourceSpan cast{4, 5, 4, 30};
    const Finding named = at(5, 26404, "'Stack<double>::size'", cast);
    const Finding other = at(5, 26404, "'Stack<int>::size'", cast);
    const Finding wider = at(5, 26404, "'Stack<int>::size'", SourceSpan{4, 5, 4, 31});
    const Finding otherId = at(5, 26490, "'Stack<int>::size'", cast);
    // One function reaching a place twice (a default argument used by two
    // calls) and two instantiations reaching it once each.
    const std::vector<std::vector<Finding>> groups = {{other, other, wider}, {named, otherId}};
    const std::vector<Finding> expected = {named, wider, otherId};
    EXPECT_EQ(MergeFunctionFindings(groups), expected);
}

}  // namespace
}  // namespace Qor::Host
