#include "host/findings/Finding.h"

#include <gtest/gtest.h>

namespace Qor::Host {
namespace {

TEST(FindingTest, SortsByFileLineColumnIdAndMergesIdenticalOnes) {
    std::vector<Finding> findings = {
        {"/b.cpp", 1, 1, 26481, "m"},  {"/a.cpp", 9, 2, 26482, "m"}, {"/a.cpp", 9, 2, 26481, "m"},
        {"/a.cpp", 10, 1, 26481, "m"}, {"/a.cpp", 9, 2, 26482, "m"}, {"/a.cpp", 9, 1, 26490, "m"},
        {"/a.cpp", 9, 2, 26482, "m2"},
    };
    SortAndDeduplicate(findings);
    const std::vector<Finding> expected = {
        {"/a.cpp", 9, 1, 26490, "m"},  {"/a.cpp", 9, 2, 26481, "m"},  {"/a.cpp", 9, 2, 26482, "m"},
        {"/a.cpp", 9, 2, 26482, "m2"}, {"/a.cpp", 10, 1, 26481, "m"}, {"/b.cpp", 1, 1, 26481, "m"},
    };
    EXPECT_EQ(findings, expected);
}

}  // namespace
}  // namespace Qor::Host
