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
}

}  // namespace
}  // namespace Qor::Host
