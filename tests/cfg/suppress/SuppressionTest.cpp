/*
 * Tests the suppression manager, which interns sets of unsigned numbers so that equal sets share
 * one pointer. The fixture owns a fresh manager, and its Of helper builds a set by adding numbers
 * to the empty set one at a time. The tests check pointer identity across add, remove and Intern,
 * including sets from another Suppression implementation. They also check sorted reads in any
 * access order, the comma-separated ToString form, and the internal errors raised on out-of-range
 * reads and null inputs.
 */
#include "cfg/suppress/SuppressionManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "cfg/suppress/C_Suppression.h"
#include "tests/cfg/type/InternalError.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {
namespace {

using Testing::InternalErrorOf;

class SuppressionTest : public ::testing::Test {
protected:
    Utility::RefPtr<SuppressionManager> manager_ =
        Utility::RefPtr<SuppressionManager>::Adopt(CreateSuppressionManager());
    SuppressionManager& sm() { return *manager_; }

    // Each AddNumber returns an interned set, so the result depends only on which numbers were
    // given, as the tests below show for reordered and repeated numbers.
    const Suppression* Of(std::initializer_list<std::uint32_t> numbers) {
        const Suppression* s = sm().GetEmptySuppression();
        for (std::uint32_t n : numbers) {
            s = sm().AddNumber(s, n);
        }
        return s;
    }
};

// A Suppression of another implementation, read only through the interface.
class ListSuppression final : public Suppression {
public:
    // Expects its numbers already sorted; Get indexes them directly, and at() throws past the end.
    explicit ListSuppression(std::vector<std::uint32_t> sorted) : numbers_(std::move(sorted)) {}
    std::size_t GetCount() const override { return numbers_.size(); }
    std::uint32_t Get(std::size_t i) const override { return numbers_.at(i); }
    // IsSuppressed and ToString return fixed values; the tests below only intern this set or add
    // to it.
    bool IsSuppressed(std::uint32_t) const override { return false; }
    std::string ToString() const override { return {}; }

private:
    std::vector<std::uint32_t> numbers_;
};

TEST_F(SuppressionTest, EqualSetsAreOnePointer) {
    const Suppression* empty = sm().GetEmptySuppression();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    EXPECT_EQ(empty->ToString(), "");

    const Suppression* a = sm().AddNumber(empty, 26494);
    EXPECT_NE(a, empty);
    EXPECT_EQ(sm().RemoveNumber(a, 26494), empty);
    // Adding a number already present, or removing an absent one, returns the same pointer and
    // makes no new set.
    EXPECT_EQ(sm().AddNumber(a, 26494), a);     // already present
    EXPECT_EQ(sm().RemoveNumber(a, 26490), a);  // absent
    EXPECT_EQ(Of({26490, 26494}), Of({26494, 26490}));
    EXPECT_NE(Of({26490}), Of({26494}));

    // Intern maps a set of another class to the manager's own pointer by content, and AddNumber
    // also accepts such a set as its base.
    ListSuppression foreign({26490, 26494});
    EXPECT_EQ(sm().Intern(&foreign), Of({26490, 26494}));
    EXPECT_EQ(sm().Intern(Of({1, 2})), Of({1, 2}));
    ListSuppression none({});
    EXPECT_EQ(sm().Intern(&none), empty);
    EXPECT_EQ(sm().AddNumber(&foreign, 1), Of({1, 26490, 26494}));

    // Another manager interns separately.
    auto other = Utility::RefPtr<SuppressionManager>::Adopt(CreateSuppressionManager());
    // Each manager has its own table, so even the empty sets of two managers differ.
    EXPECT_NE(other->GetEmptySuppression(), empty);
}

// Get must return sorted order whatever the access pattern, forward, backward or jumping, since
// the order of additions is not kept.
TEST_F(SuppressionTest, ReadsInAnyOrder) {
    const Suppression* s = Of({300, 5, 26494, 26490, 0, 128});
    EXPECT_EQ(s->GetCount(), 6u);
    const std::uint32_t sorted[] = {0, 5, 128, 300, 26490, 26494};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s->Get(i), sorted[i]);
    }
    // Counts down from 5 to 0; i-- > 0 tests before decrementing, so the unsigned index never
    // wraps.
    for (std::size_t i = 6; i-- > 0;) {
        EXPECT_EQ(s->Get(i), sorted[i]);
    }
    // The jumps repeat an index and move backward and forward to exercise any cursor the set keeps
    // between reads.
    const std::size_t jumps[] = {3, 3, 1, 5, 0, 4, 2};
    for (std::size_t i : jumps) {
        EXPECT_EQ(s->Get(i), sorted[i]);
    }
    EXPECT_TRUE(s->IsSuppressed(26490));
    EXPECT_FALSE(s->IsSuppressed(26491));
    EXPECT_EQ(s->ToString(), "0, 5, 128, 300, 26490, 26494");
    EXPECT_EQ(Of({26494, 26490})->ToString(), "26490, 26494");
    // The largest 32-bit value prints in full with no sign or truncation.
    EXPECT_EQ(Of({4294967295u})->ToString(), "4294967295");
}

TEST_F(SuppressionTest, InternalErrors) {
    const Suppression* s = Of({7});
    // A read at the count or beyond raises an internal error, including index 0 on the empty set.
    EXPECT_EQ(InternalErrorOf([&] { s->Get(1); }), "i < map_.size()");
    EXPECT_EQ(InternalErrorOf([&] { sm().GetEmptySuppression()->Get(0); }), "i < map_.size()");
    EXPECT_EQ(s->Get(0), 7u);  // the cursor survives a failed read
    // A null set passed to AddNumber, RemoveNumber or Intern raises an internal error instead of
    // being treated as empty.
    EXPECT_EQ(InternalErrorOf([&] { sm().AddNumber(nullptr, 1); }), "cSupp");
    EXPECT_EQ(InternalErrorOf([&] { sm().RemoveNumber(nullptr, 1); }), "cSupp");
    EXPECT_EQ(InternalErrorOf([&] { sm().Intern(nullptr); }), "supp");
}

}  // namespace
}  // namespace Qor::IR
