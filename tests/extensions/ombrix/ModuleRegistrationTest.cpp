// Registration and unregistration of the plug-in's extensions, through the
// real library, against a registry that records every call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PluginUnderTest.h"
#include "qorx/AllocatorTesting.h"
#include "qorx/AnalysisContainer.h"
#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionRegistry.h"
#include "utility/WideString.h"

namespace Qor::Ombrix::Testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These are compared with the extension names as Record converts them to UTF-8.
constexpr const char* kTypes = "TypesProfileXtension";
constexpr const char* kBounds = "BoundsProfileXtension";

// "Add TypesProfileXtension", ...: the call and the name of its extension.
class RecordingRegistry final : public Qorx::ExtensionRegistry {
public:
    std::vector<std::string> calls;
    // By default every extension is accepted. Tests replace these hooks to refuse chosen
    // extensions by name.
    std::function<bool(const std::string&)> acceptAdd = [](const std::string&) { return true; };
    std::function<bool(const std::string&)> acceptEnable = [](const std::string&) { return true; };

    bool AddExtension(Qorx::AnalysisExtension* extension) override {
        std::string name = Record("Add", extension);
        return acceptAdd(name);
    }
    bool RemoveExtension(Qorx::AnalysisExtension* extension) override {
        Record("Remove", extension);
        return true;
    }
    bool EnableExtension(Qorx::AnalysisExtension* extension) override {
        std::string name = Record("Enable", extension);
        return acceptEnable(name);
    }
    void DisableExtension(Qorx::AnalysisExtension* extension) override {
        Record("Disable", extension);
    }

private:
    // Every registry call checks that the extension is non-null and has no site yet, then appends
    // "Operation Name". It returns the name so that the accept hooks can decide per extension.
    std::string Record(const char* operation, Qorx::AnalysisExtension* extension) {
        EXPECT_NE(extension, nullptr);
        EXPECT_EQ(extension->GetSite(), nullptr) << "host-owned words start zeroed";
        std::string name = Utility::Utf16ToUtf8(extension->GetName());
        calls.push_back(std::string(operation) + " " + name);
        return name;
    }
};

// Builds the same "Operation Name" form that Record stores, for the expected call lists.
std::string Call(const char* operation, const char* extension) {
    return std::string(operation) + " " + extension;
}

class ModuleRegistrationTest : public PluginUnderTest {
protected:
    // EXPECT_NE records a failure but does not stop the test.
    Qorx::AnalysisContainer& Module() {
        Qorx::AnalysisContainer* module = plugin_->GetAnalysisContainer();
        EXPECT_NE(module, nullptr);
        return *module;
    }
    RecordingRegistry registry_;
};

// Eight threads fetch the container at once. All of them and a later call must get the same
// pointer, which means one container exists per loaded library.
TEST_F(ModuleRegistrationTest, OneModuleForEveryCallAndEveryThread) {
    std::vector<Qorx::AnalysisContainer*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot, this] { slot = plugin_->GetAnalysisContainer(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ASSERT_NE(seen[0], nullptr);
    EXPECT_THAT(seen, Each(seen[0]));
    EXPECT_EQ(plugin_->GetAnalysisContainer(), seen[0]);
}

// Types comes before bounds, and Add comes before Enable. Unregistration disables and then removes
// in the same extension order. Repeated registration, and registration after unregistration, make
// no registry calls at all.
TEST_F(ModuleRegistrationTest, RegistersTypesThenBoundsOnceAndUnregistersInTheSameOrder) {
    Module().RegisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Add", kTypes), Call("Enable", kTypes),
                                             Call("Add", kBounds), Call("Enable", kBounds)));

    registry_.calls.clear();
    Module().RegisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, IsEmpty()) << "second registration";

    Module().UnregisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Disable", kTypes), Call("Remove", kTypes),
                                             Call("Disable", kBounds), Call("Remove", kBounds)));

    registry_.calls.clear();
    Module().RegisterExtensions(registry_);
    Module().UnregisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, IsEmpty()) << "registration after unregistration";
}

// An extension refused by Add is removed at once, and registration goes on to bounds. Only bounds
// is then held, so unregistration touches only it.
TEST_F(ModuleRegistrationTest, ExtensionRefusedByAddIsRemovedAndTheNextStillOffered) {
    registry_.acceptAdd = [](const std::string& name) { return name != kTypes; };
    Module().RegisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Add", kTypes), Call("Remove", kTypes),
                                             Call("Add", kBounds), Call("Enable", kBounds)));

    registry_.calls.clear();
    Module().UnregisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Disable", kBounds), Call("Remove", kBounds)));
}

// The first Module() call creates the container before LiveBlocks is measured, so only the
// extensions' blocks are counted. Each refused Enable is followed by Remove, and their memory is
// freed.
TEST_F(ModuleRegistrationTest, ExtensionsRefusedByEnableAreRemovedAndDestroyed) {
    registry_.acceptEnable = [](const std::string&) { return false; };
    Module();  // the module itself stays allocated
    const std::int64_t liveBefore = LiveBlocks();
    Module().RegisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Add", kTypes), Call("Enable", kTypes),
                                             Call("Remove", kTypes), Call("Add", kBounds),
                                             Call("Enable", kBounds), Call("Remove", kBounds)));
    EXPECT_EQ(LiveBlocks(), liveBefore) << "refused extensions are freed";

    registry_.calls.clear();
    Module().UnregisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, IsEmpty()) << "nothing held";
}

// A failed creation is not cached: the first fetch gives null and the next one succeeds.
TEST_F(ModuleRegistrationTest, FailedModuleAllocationGivesNullAndALaterCallRetries) {
    Qorx::Testing::FailAllocations(0, 1);
    EXPECT_EQ(plugin_->GetAnalysisContainer(), nullptr);
    EXPECT_NE(plugin_->GetAnalysisContainer(), nullptr);
}

// The container is fetched before allocations start failing, so the failure falls on the types
// extension. Types then gets no registry calls while bounds is still registered.
TEST_F(ModuleRegistrationTest, FailedTypesAllocationSkipsItWithoutRegistryCalls) {
    Qorx::AnalysisContainer& module = Module();
    Qorx::Testing::FailAllocations(0, 1);
    module.RegisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Add", kBounds), Call("Enable", kBounds)));
}

TEST_F(ModuleRegistrationTest, FailedBoundsAllocationSkipsItWithoutRegistryCalls) {
    // The allocation right after the types extension is enabled is the bounds
    // extension's.
    registry_.acceptEnable = [](const std::string& name) {
        if (name == kTypes) {
            Qorx::Testing::FailAllocations(0, 1);
        }
        return true;
    };
    Module().RegisterExtensions(registry_);
    // Bounds gets no calls at all, and afterwards only types is held and unregistered.
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Add", kTypes), Call("Enable", kTypes)));

    registry_.calls.clear();
    Module().UnregisterExtensions(registry_);
    EXPECT_THAT(registry_.calls, ElementsAre(Call("Disable", kTypes), Call("Remove", kTypes)));
}

// Unloading releases the held extensions without calling the registry. The count of live blocks
// returns to its value from before the library was loaded.
TEST_F(ModuleRegistrationTest, UnloadDestroysHeldExtensionsWithoutRegistryCalls) {
    Module().RegisterExtensions(registry_);
    registry_.calls.clear();
    Unload();
    EXPECT_THAT(registry_.calls, IsEmpty());
    EXPECT_EQ(LiveBlocks(), liveBeforeLoad_)
        << "module, extensions and names are all freed on unload";
}

// The plug-in's own allocations go to the host allocator; the host process's
// do not.
TEST_F(ModuleRegistrationTest, OnlyThePluginAllocatesFromTheHostAllocator) {
    // An allocation made by the test process itself leaves the host allocator's count unchanged,
    // while creating the container raises it.
    const std::uint64_t before = Qorx::Testing::GetAllocationCounts().allocations;
    auto* hostInt = new int(1);
    delete hostInt;
    EXPECT_EQ(Qorx::Testing::GetAllocationCounts().allocations, before);

    Module();
    EXPECT_GT(Qorx::Testing::GetAllocationCounts().allocations, before);
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
