#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/PluginLibrary.h"
#include "qorx/AllocatorTesting.h"

namespace Qor::Ombrix::Testing {

// Blocks of the host allocator not yet given back.
inline std::int64_t LiveBlocks() {
    Qorx::Testing::AllocationCounts counts = Qorx::Testing::GetAllocationCounts();
    return static_cast<std::int64_t>(counts.allocations - counts.deallocations);
}

// A fixture that loads a fresh copy of libombrix.so for each test (the module's
// state lives as long as the loaded library) and makes sure it is unloaded
// again afterwards.
class PluginUnderTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveBeforeLoad_ = LiveBlocks();
        std::string error;
        plugin_ = Host::PluginLibrary::Load(OMBRIX_PATH, error);
        ASSERT_NE(plugin_, nullptr) << error;
    }

    void TearDown() override {
        Qorx::Testing::StopFailingAllocations();
        Unload();
    }

    void Unload() {
        if (!plugin_) {
            return;
        }
        plugin_.reset();
        void* still = dlopen(OMBRIX_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "libombrix.so stayed loaded";
        if (still != nullptr) {
            dlclose(still);
        }
    }

    std::unique_ptr<Host::PluginLibrary> plugin_;
    std::int64_t liveBeforeLoad_ = 0;
};

}  // namespace Qor::Ombrix::Testing
