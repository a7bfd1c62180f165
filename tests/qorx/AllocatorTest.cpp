/*
 * Checks the host Allocator. Its blocks can be freed by the global operator delete and the
 * reverse, and testing hooks can make chosen Allocate calls return null while counting
 * allocations, deallocations and failures. TearDown stops any failure plan so it cannot carry over
 * into the next test.
 */
#include "qorx/Allocator.h"

#include <gtest/gtest.h>

#include <new>

#include "qorx/AllocatorTesting.h"

namespace Qor::Qorx {
namespace {

class AllocatorTest : public ::testing::Test {
protected:
    void TearDown() override { Testing::StopFailingAllocations(); }
};

// Blocks cross between the host allocator and the process's operator new and
// delete in both directions (the sanitizer build checks the pairing).
TEST_F(AllocatorTest, BlocksAreInterchangeableWithGlobalNewAndDelete) {
    void* fromHost = Allocator::Allocate(24);
    ASSERT_NE(fromHost, nullptr);
    ::operator delete(fromHost);

    void* fromProcess = ::operator new(24);
    Allocator::Deallocate(fromProcess);
    // Deallocating null is accepted.
    Allocator::Deallocate(nullptr);
}

TEST_F(AllocatorTest, PlannedFailuresHitExactlyTheChosenCalls) {
    Testing::AllocationCounts before = Testing::GetAllocationCounts();
    // FailAllocations(1, 2) lets one call through and fails the next two, so the second and third
    // calls return null.
    Testing::FailAllocations(1, 2);
    void* first = Allocator::Allocate(8);
    void* second = Allocator::Allocate(8);
    void* third = Allocator::Allocate(8);
    void* fourth = Allocator::Allocate(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    Allocator::Deallocate(first);
    Allocator::Deallocate(fourth);

    Testing::AllocationCounts after = Testing::GetAllocationCounts();
    // Failed calls count as failures and not as allocations, so only two of the four Allocate
    // calls are counted.
    EXPECT_EQ(after.allocations - before.allocations, 2u);
    EXPECT_EQ(after.deallocations - before.deallocations, 2u);
    EXPECT_EQ(after.failures - before.failures, 2u);
}

TEST_F(AllocatorTest, StopCancelsThePlan) {
    Testing::FailAllocations(0, 5);
    // Stopping cancels the plan even though it would have failed the very next call.
    Testing::StopFailingAllocations();
    void* block = Allocator::Allocate(8);
    EXPECT_NE(block, nullptr);
    Allocator::Deallocate(block);
}

}  // namespace
}  // namespace Qor::Qorx
