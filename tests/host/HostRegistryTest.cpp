/*
 * Exercises the registry's add, enable, disable and remove calls on two stub extensions. Each call
 * refuses a null, unknown or duplicate pointer, and every listing keeps the order in which
 * extensions were added, not the order in which they were enabled.
 */
#include "host/HostRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qorx/AnalysisExtension.h"

namespace Qor::Host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both instances report the same name, yet both can be added, so the registry tells duplicates
// apart by pointer rather than by name.
class NamedExtension final : public Qorx::AnalysisExtension {
public:
    Qorx::WideStringView GetName() const override { return u"Named"; }
};

TEST(HostRegistryTest, AddEnableDisableRemove) {
    HostRegistry registry;
    NamedExtension a, b;
    EXPECT_FALSE(registry.AddExtension(nullptr));
    EXPECT_FALSE(registry.EnableExtension(&a)) << "not added";
    EXPECT_FALSE(registry.RemoveExtension(&a)) << "not added";
    // Disabling an extension that was never added returns nothing; it only has to leave the
    // registry unchanged.
    registry.DisableExtension(&a);

    EXPECT_TRUE(registry.AddExtension(&a));
    EXPECT_FALSE(registry.AddExtension(&a)) << "twice";
    EXPECT_TRUE(registry.AddExtension(&b));
    EXPECT_THAT(registry.GetEnabledExtensions(), IsEmpty());
    EXPECT_TRUE(registry.EnableExtension(&b));
    EXPECT_TRUE(registry.EnableExtension(&a));
    // b was enabled before a, yet a is listed first.
    EXPECT_THAT(registry.GetEnabledExtensions(), ElementsAre(&a, &b)) << "order added";

    registry.DisableExtension(&a);
    EXPECT_FALSE(registry.IsEnabled(&a));
    EXPECT_THAT(registry.GetEnabledExtensions(), ElementsAre(&b));
    // Removing b leaves a registered even though a is now disabled.
    EXPECT_TRUE(registry.RemoveExtension(&b));
    EXPECT_THAT(registry.GetExtensions(), ElementsAre(&a));
}

}  // namespace
}  // namespace Qor::Host
