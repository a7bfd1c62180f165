/*
 * Tests that RunExtensions runs only enabled extensions on a function, and that DefectCollector
 * tags each defect with its extension, function, id and message. ReportingExtension reports
 * through its site between BeginFunction and EndFunction. With `track` set it returns true and
 * leaves the function open, and the runner later calls CompleteFunction, which adds a
 * function-level defect.
 */
#include "host/DefectCollector.h"

#include <gtest/gtest.h>

#include "host/FunctionRunner.h"
#include "host/HostRegistry.h"
#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionSite.h"

namespace Qor::Host {
namespace {

// Reports one node defect and one function defect per function; asks for
// completion when `track` is set.
class ReportingExtension final : public Qorx::AnalysisExtension {
public:
    explicit ReportingExtension(bool track) : track_(track) {}
    Qorx::WideStringView GetName() const override { return u"Reporting"; }
    // BeginFunction binds the defects that follow to this extension and graph. The return value
    // tells the runner whether CompleteFunction is still owed.
    bool AnalyzeFunction(Qorx::AnnotationSource*, IR::Cfg* cfg) override {
        GetSite()->BeginFunction(this, cfg);
        const Qorx::WideStringView message = u"node defect";
        const Qorx::WideStringView noEdits;
        // Reports a defect with a null node and an empty list of code edits. The message and edits
        // are passed as pointers to views.
        GetSite()->ReportDefect(nullptr, 26481, &message, &noEdits);
        if (!track_) {
            GetSite()->EndFunction(this);
        }
        return track_;
    }
    void CompleteFunction(Qorx::AnnotationSource*, IR::Cfg*) override {
        // The null message and edit pointers exercise the collector's handling of missing views.
        GetSite()->ReportFunctionDefect(26400, nullptr, nullptr);
        ++completions;
    }
    int completions = 0;

private:
    bool track_;
};

TEST(DefectCollectorTest, RunnerDrivesEnabledExtensionsAndDefectsAreAttributed) {
    HostRegistry registry;
    // Three extensions are registered but only two are enabled, so `disabled` never gets a site.
    ReportingExtension plain(false), tracking(true), disabled(false);
    for (auto* e : {&plain, &tracking, &disabled}) {
        registry.AddExtension(e);
    }
    registry.EnableExtension(&plain);
    registry.EnableExtension(&tracking);

    DefectCollector collector;
    // Only the pointer's identity is compared, so any address works as the opaque graph.
    auto* cfg = reinterpret_cast<IR::Cfg*>(&collector);  // an opaque function; never read
    RunExtensions(registry, collector, *cfg, nullptr);

    EXPECT_EQ(tracking.completions, 1);
    EXPECT_EQ(plain.completions, 0);
    EXPECT_EQ(disabled.GetSite(), nullptr) << "disabled extensions are not run";
    const auto& defects = collector.GetDefects();
    // Three defects are expected: the node defects from plain and from tracking, then tracking's
    // function defect added on completion.
    ASSERT_EQ(defects.size(), 3u);
    EXPECT_EQ(defects[0].extension, &plain);
    EXPECT_EQ(defects[0].cfg, cfg);
    EXPECT_EQ(defects[0].id, 26481);
    EXPECT_EQ(defects[0].message, u"node defect");
    EXPECT_TRUE(defects[0].codeEdits.empty());
    EXPECT_EQ(defects[1].extension, &tracking);
    EXPECT_EQ(defects[2].extension, &tracking);
    EXPECT_EQ(defects[2].node, nullptr);
    EXPECT_EQ(defects[2].id, 26400);
    EXPECT_TRUE(defects[2].message.empty()) << "null views read as empty";

    // TakeDefects hands back every collected defect and leaves the collector empty.
    EXPECT_EQ(collector.TakeDefects().size(), 3u);
    EXPECT_TRUE(collector.GetDefects().empty());
}

}  // namespace
}  // namespace Qor::Host
