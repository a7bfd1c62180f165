// Members a constructor leaves uninitialised, through the real plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "qorx/AllocatorTesting.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"
#include "tests/extensions/ombrix/types/MembersCases.h"

namespace Qor::Ombrix::Testing {
namespace {

using namespace Members;

// Each test gets a new CheckerHost; Expect hands a whole case table to ExpectReports with the
// types extension.
class UninitialisedMembersTest : public ::testing::Test {
protected:
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kTypesExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(UninitialisedMembersTest, EveryMemberMustBeAssignedOnEveryWayToTheExit) {
    Expect(UninitialisedMemberCases());
}

TEST_F(UninitialisedMembersTest, MembersOfClassTypeAndNestedMembers) {
    Expect(ClassMemberCases());
}

TEST_F(UninitialisedMembersTest, WhichFunctionsAreConstructors) {
    Expect(ConstructorKindCases());
}

// Runs a Widget constructor with no assignments, then a plain function, then the constructor
// again. The third run must give exactly the first run's two reports, and the plain function must
// give none in between.
TEST_F(UninitialisedMembersTest, NothingIsKeptFromOneFunctionToTheNext) {
    FunctionBuilder constructor;
    Widget w(constructor);
    constructor.Return();
    constructor.Finish();
    FunctionBuilder plain;
    plain.Return();
    plain.Finish();

    const std::vector<Report> first = host_.RunTypes(constructor.Graph());
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(host_.RunTypes(plain.Graph()).empty());
    EXPECT_EQ(host_.RunTypes(constructor.Graph()), first);
    // The host's recorded site calls must match this exact list after the three runs.
    EXPECT_EQ(host_.GetSiteCalls(),
              (std::vector<std::string>{"Begin TypesProfileXtension", "End TypesProfileXtension",
                                        "Begin BoundsProfileXtension"}));
}

// 1000 int fields, each assigned from a local whose address was first passed to g, so the run
// produces no findings while still building large per-function state.
TEST_F(UninitialisedMembersTest, EveryPerFunctionSetIsReleasedAfterTheCall) {
    // A large constructor without findings: whatever the checkers allocate
    // from the host allocator while they run is given back by the end.
    FunctionBuilder b;
    IR::Type* big = b.Class("Big", 8000);
    std::vector<IR::Symbol*> fields;
    for (int i = 0; i < 1000; ++i) {
        fields.push_back(b.Field(big, "f" + std::to_string(i), b.Int()));
    }
    b.MakeConstructorOf(big);
    for (int i = 0; i < 1000; ++i) {
        IR::Symbol* local = b.Local("t" + std::to_string(i), b.Int());
        b.Declare(local);
        b.Call(b.Function("g"), {b.AddressOf(b.Sym(local))});
        b.Statement(b.Assign(b.ThisMember(fields[i]), b.Sym(local)));
    }
    b.Finish();
    // Allocations minus deallocations counted by the testing allocator; a return to the earlier
    // value means everything taken during the run was given back.
    auto live = [] {
        const Qorx::Testing::AllocationCounts counts = Qorx::Testing::GetAllocationCounts();
        return static_cast<std::int64_t>(counts.allocations - counts.deallocations);
    };
    const std::int64_t before = live();
    ASSERT_TRUE(host_.Run(b.Graph()).empty());
    EXPECT_EQ(live(), before);
    // A second run over the same graph must also return to the same baseline.
    ASSERT_TRUE(host_.Run(b.Graph()).empty());
    EXPECT_EQ(live(), before);
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
