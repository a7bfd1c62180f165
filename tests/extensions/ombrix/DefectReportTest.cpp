/*
 * Checks how help-link text is built and that ReportDefect passes a node, a defect id and a
 * message on to the extension's site. CapturingSite stands in for the site and records the last
 * node report it receives. The second test gives that site to a bounds extension through SetSite
 * before reporting, so the order is SetSite first, then ReportDefect. It then compares the
 * recorded view with the message's own buffer.
 */
#include "extensions/ombrix/DefectReport.h"

#include <gtest/gtest.h>

#include "extensions/ombrix/HelpLink.h"
#include "extensions/ombrix/bounds/BoundsProfileXtension.h"
#include "qorx/ExtensionSite.h"
#include "utility/WideString.h"

namespace Qor::Ombrix {
namespace {

TEST(HelpLinkTest, MessagesEndInTheRuleTagAndHelpAddress) {
    EXPECT_EQ(HelpAddress(620413), u"https://sentrel.dev/fwlink/p/?LinkID=620413");
    EXPECT_EQ(WithRuleLink(u"Only index into arrays using constant expressions. ", u"bounds.2",
                           HelpLinks::Bounds2),
              u"Only index into arrays using constant expressions. (bounds.2: "
              u"https://sentrel.dev/fwlink/p/?LinkID=620414)");
}

// Keeps only the most recent node report, and any function-level report fails the test.
// codeEditView starts non-empty so that the test can tell it was overwritten with an empty view.
class CapturingSite final : public Qorx::ExtensionSite {
public:
    void BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) override {}
    void EndFunction(Qorx::AnalysisExtension*) override {}
    void ReportDefect(IR::CfgNode* reportedNode, int defectId, const Qorx::WideStringView* message,
                      const Qorx::WideStringView* codeEdits) override {
        node = reportedNode;
        id = defectId;
        messageView = *message;
        codeEditView = *codeEdits;
    }
    void ReportFunctionDefect(int, const Qorx::WideStringView*,
                              const Qorx::WideStringView*) override {
        ADD_FAILURE() << "node defects only";
    }

    IR::CfgNode* node = nullptr;
    int id = 0;
    Qorx::WideStringView messageView;
    Qorx::WideStringView codeEditView{u"not reset"};
};

TEST(DefectReportTest, ViewCoversTheTextAndCodeEditsAreEmpty) {
    CapturingSite site;
    BoundsProfileXtension extension;
    extension.SetSite(&site);
    const Utility::WideString message =
        WithRuleLink(u"No array to pointer decay. ", u"bounds.3", HelpLinks::Bounds3);
    // The site's address serves only as a distinct non-null pointer, and the test only compares
    // it.
    auto* node = reinterpret_cast<IR::CfgNode*>(&site);  // never dereferenced
    ReportDefect(extension, node, 26485, message);

    EXPECT_EQ(site.node, node);
    EXPECT_EQ(site.id, 26485);
    // An equal data pointer shows that the view refers to the message's own storage rather than a
    // copy, and the next check finds the terminator one past the viewed length.
    EXPECT_EQ(site.messageView.data(), message.data());
    EXPECT_EQ(site.messageView.size(), message.size());
    EXPECT_EQ(site.messageView.data()[site.messageView.size()], u'\0');
    EXPECT_EQ(site.codeEditView.data(), nullptr);
    EXPECT_EQ(site.codeEditView.size(), 0u);
}

}  // namespace
}  // namespace Qor::Ombrix
