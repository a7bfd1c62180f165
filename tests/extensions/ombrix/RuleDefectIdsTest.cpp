// GetRuleDefectIds of the registered extensions, through the real library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginUnderTest.h"
#include "host/HostRegistry.h"
#include "qorx/AnalysisExtension.h"
#include "utility/WideString.h"

namespace Qor::Ombrix::Testing {
namespace {

struct RuleCase {
    const char* extension;
    std::u16string rule;
    std::vector<int> before;
    std::vector<int> expected;
};

class RuleDefectIdsTest : public PluginUnderTest {
protected:
    void TearDown() override {
        if (plugin_ != nullptr && plugin_->GetAnalysisContainer() != nullptr) {
            plugin_->GetAnalysisContainer()->UnregisterExtensions(registry_);
        }
        PluginUnderTest::TearDown();
    }

    Qorx::AnalysisExtension* Extension(const std::string& name) {
        for (Qorx::AnalysisExtension* e : registry_.GetExtensions()) {
            if (Utility::Utf16ToUtf8(e->GetName()) == name) {
                return e;
            }
        }
        return nullptr;
    }

    Host::HostRegistry registry_;
};

TEST_F(RuleDefectIdsTest, ProfileAndRuleNames) {
    plugin_->GetAnalysisContainer()->RegisterExtensions(registry_);
    const char* bounds = "BoundsProfileXtension";
    const char* types = "TypesProfileXtension";
    const RuleCase cases[] = {
        {bounds, u"bounds", {}, {26481, 26482, 26483, 26485, 26484}},
        {bounds, u"bounds0.100000", {}, {26481}},
        {bounds, u"bounds0.200000", {}, {26482, 26483}},
        {bounds, u"bounds0.300000", {}, {26485}},
        {bounds, u"bounds0.400000", {}, {26484}},
        {bounds, u"bounds0.200000", {7}, {7, 26482, 26483}},
        {bounds, u"bounds", {7}, {7, 26481, 26482, 26483, 26485, 26484}},
        {bounds, u"Bounds", {}, {}},
        {bounds, u"bounds0.1", {}, {}},
        {bounds, u"bounds0.2000000", {}, {}},
        {bounds, u"", {7}, {7}},
        {bounds, u"type0.100000", {}, {}},
        {bounds, u"type", {}, {}},
        {types, u"type", {}, {26490, 26491, 26492, 26493, 26494, 26495}},
        {types, u"type0.100000", {}, {26490}},
        {types, u"type0.500000", {}, {26494}},
        {types, u"type0.600000", {7}, {7, 26495}},
        {types, u"TYPE", {}, {}},
        {types, u"bounds", {}, {}},
        {types, u"bounds0.200000", {}, {}},
    };
    for (const RuleCase& c : cases) {
        Qorx::AnalysisExtension* extension = Extension(c.extension);
        ASSERT_NE(extension, nullptr) << c.extension;
        std::vector<int> ids = c.before;
        const Qorx::WideStringView rule = c.rule;
        const Qorx::WideStringView ignored = u"ignored";
        extension->GetRuleDefectIds(ids, rule, ignored);
        EXPECT_EQ(ids, c.expected) << c.extension << " \"" << Utility::Utf16ToUtf8(c.rule) << "\"";
    }
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
