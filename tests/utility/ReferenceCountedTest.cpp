/*
 * Tests intrusive reference counting. A new object starts at a count of one. AddRef and Release
 * return the new count, and the Release that reaches zero destroys the object. RefPtr::Adopt takes
 * over that first reference, copies add one, and reset gives one back.
 */
#include "utility/ReferenceCounted.h"

#include <gtest/gtest.h>

namespace Qor::Utility {
namespace {

class Counter : public ReferenceCounted {
public:
    explicit Counter(int* destroyed) : destroyed_(destroyed) {}
    // The caller's counter is incremented here, so the test can see exactly when the object is
    // destroyed.
    ~Counter() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(ReferenceCountedTest, CountStartsAtOneAndLastReleaseDestroys) {
    int destroyed = 0;
    auto* c = new C_ReferenceCounted<Counter>(&destroyed);
    EXPECT_EQ(c->GetRefCount(), 1u);
    EXPECT_EQ(c->AddRef(), 2u);
    EXPECT_EQ(c->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    // This Release destroys c, so c must not be used afterwards.
    EXPECT_EQ(c->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCountedTest, RefPtrAdoptsSharesAndReleases) {
    int destroyed = 0;
    {
        auto p = RefPtr<C_ReferenceCounted<Counter>>::Adopt(
            new C_ReferenceCounted<Counter>(&destroyed));
        auto q = p;
        EXPECT_EQ(p->GetRefCount(), 2u);
        q.reset();
        EXPECT_EQ(p->GetRefCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace Qor::Utility
