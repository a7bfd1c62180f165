/*
 * Checks that loading a plug-in explains its failures, whether the file is missing or lacks the
 * entry point. It also checks that the real plug-in's defect catalogue loads with its full list.
 */
#include "host/PluginLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host/DefectCatalogue.h"
#include "host/Resources.h"
#include "qorx/ResourceFormat.h"

namespace Qor::Host {
namespace {

TEST(PluginLibraryTest, LoadFailuresAreExplained) {
    std::string error;
    EXPECT_EQ(PluginLibrary::Load("/nonexistent/libnothing.so", error), nullptr);
    EXPECT_NE(error.find("libnothing.so"), std::string::npos) << error;

    error.clear();
    // QORX_PATH names a library that loads but does not export the entry symbol, so the error must
    // name that symbol.
    EXPECT_EQ(PluginLibrary::Load(QORX_PATH, error), nullptr) << "a library without the entry";
    EXPECT_NE(error.find("GetAnalysisContainer"), std::string::npos) << error;

    // A loaded library that carries no resources.
    void* qorx = dlopen(QORX_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(qorx, nullptr);
    // Asks for a defect-definition resource with ids 1 and 1033 from a library that carries no
    // resources at all.
    EXPECT_FALSE(FindResource(qorx, Qorx::ResourceFormat::kDefectDefsType, 1, 1033).has_value());
    dlclose(qorx);

    error.clear();
    EXPECT_FALSE(LoadDefectCatalogue("/nonexistent/libnothing.so", error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(PluginLibraryTest, CatalogueOfThePlugin) {
    std::string error;
    auto catalogue = LoadDefectCatalogue(OMBRIX_PATH, error);
    ASSERT_TRUE(catalogue.has_value()) << error;
    // Twenty defects: the eleven registered and nine const ids that RuleSelectionTest lists.
    EXPECT_EQ(catalogue->defects.size(), 20u);
}

}  // namespace
}  // namespace Qor::Host
