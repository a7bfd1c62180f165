// Locals that are not initialised right after their declaration, through the
// real plug-in.
#include <gtest/gtest.h>

#include <vector>

#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/types/LocalsCases.h"

namespace Qor::Ombrix::Testing {
namespace {

class UninitialisedLocalsTest : public ::testing::Test {
protected:
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kTypesExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(UninitialisedLocalsTest, ALocalMustBeInitialisedByTheStatementsRightAfterIt) {
    Expect(UninitialisedLocalCases());
}

TEST_F(UninitialisedLocalsTest, DeclarationsWithoutAUsableLocationAreNotReported) {
    Expect(LocalLocationCases());
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
