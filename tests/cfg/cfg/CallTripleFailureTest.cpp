// A call triple is made whole or not at all: every allocation on the way is
// made to fail in turn, and the graph must be left as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/cfg/cfg/CfgTestSupport.h"

namespace {

// Allocations left before one fails; negative: never fail.
thread_local long allocationsUntilFailure = -1;

void* Allocate(std::size_t size) {
    if (allocationsUntilFailure == 0) {
        allocationsUntilFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsUntilFailure > 0) {
        --allocationsUntilFailure;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace Qor::IR {
namespace {

TEST(CallTripleFailureTest, AFailedCallLeavesTheGraphAsItWas) {
    for (bool withPredecessors : {false, true}) {
        bool succeeded = false;
        int failures = 0;
        for (long failAt = 0; !succeeded && failAt < 100; ++failAt) {
            Testing::GraphBuilder g;
            Symbol* target = g.Function("g");
            // Four nodes before the call: the graph's first block of node
            // storage (eight nodes) fills up inside the triple.
            CfgNode* previous = g.Entry();
            for (int i = 0; i < 4; ++i) {
                CfgNode* before = g.Node();
                g.Link(previous, {before});
                previous = before;
            }
            g.Link(previous, {g.Exit()});
            if (withPredecessors) {
                g.Graph().GetPredecessors(0);
            }
            allocationsUntilFailure = failAt;
            try {
                CfgNode* call = g.Manager().AddCall(&g.Graph(), target);
                allocationsUntilFailure = -1;
                succeeded = true;
                EXPECT_EQ(call->GetId(), 7u);
                EXPECT_EQ(call->GetCallNumber(), 1u);
                EXPECT_EQ(g.Graph().GetNodeCount(), 10u);
            } catch (const std::bad_alloc&) {
                allocationsUntilFailure = -1;
                ++failures;
                EXPECT_EQ(g.Graph().GetNodeCount(), 7u) << "failing allocation " << failAt;
                EXPECT_EQ(g.Graph().callCounter_, 0u);
            }
            g.Graph().Validate();
            // The graph still takes a call afterwards.
            CfgNode* call = g.Manager().AddCall(&g.Graph(), target);
            EXPECT_EQ(call->GetReturnNode()->GetId(), call->GetId() + 1);
            g.Graph().Validate();
        }
        EXPECT_TRUE(succeeded);
        // The call's details, its target and a block of nodes at least.
        EXPECT_GE(failures, 3);
    }
}

}  // namespace
}  // namespace Qor::IR
