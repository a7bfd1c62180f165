/*
 * Feeds FilterDefects two defects that pass and one of each kind it drops. Checks both the
 * findings it keeps and the count it records for each drop reason.
 */
#include "host/findings/DefectFilter.h"

#include <gtest/gtest.h>

#include "cfg/cfg/CfgNode.h"
#include "cfg/suppress/SuppressionManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Host {
namespace {

TEST(DefectFilterTest, DropsUnselectedGeneratedForeignAndSuppressedDefects) {
    auto suppressions =
        Utility::RefPtr<IR::SuppressionManager>::Adopt(IR::CreateSuppressionManager());
    // A suppression that turns off 26494 alone, made by adding that number to the empty
    // suppression.
    const IR::Suppression* off26494 =
        suppressions->AddNumber(suppressions->GetEmptySuppression(), 26494);

    const IR::Location user{"/src/main.cpp", 7, 3};
    const IR::Location header{"/usr/include/x.h", 1, 1};
    IR::CfgNode plain(IR::CfgNodeKind::Expression, nullptr);
    plain.location_ = &user;
    IR::CfgNode generated(IR::CfgNodeKind::Expression, nullptr);
    generated.location_ = &user;
    generated.flags_ = IR::kNodeCompilerGenerated;
    IR::CfgNode foreign(IR::CfgNodeKind::Expression, nullptr);
    foreign.location_ = &header;
    // nowhere has no location; it and the header node make the two outside-user-code drops.
    IR::CfgNode nowhere(IR::CfgNodeKind::Expression, nullptr);
    IR::CfgNode suppressed(IR::CfgNodeKind::Expression, nullptr);
    suppressed.location_ = &user;
    suppressed.suppression_ = off26494;

    // Every defect carries the same wide message with a non-ASCII letter, so the expected findings
    // also check its conversion to UTF-8.
    auto defect = [](const IR::CfgNode* node, int id) {
        return CollectedDefect{nullptr, nullptr, node, id, u"text \u00e9", {}};
    };
    const std::vector<CollectedDefect> defects = {
        defect(&plain, 26482),      defect(&plain, 26400),   defect(&generated, 26482),
        defect(&foreign, 26482),    defect(&nowhere, 26482), defect(&suppressed, 26494),
        defect(&suppressed, 26490),
    };
    // 26400 is not selected, so the 26400 defect on plain is the one not-selected drop.
    const std::set<int> selected = {26482, 26490, 26494};
    DefectFilter filter;
    filter.selected = &selected;
    // Only paths that start with /src/ are reported, which puts the /usr/include node outside user
    // code.
    filter.isReportedFile = [](std::string_view file) { return file.rfind("/src/", 0) == 0; };
    std::vector<Finding> findings;
    DropCounts counts;
    FilterDefects(defects, filter, findings, counts);

    // Two of the seven survive: 26482 on plain, and 26490 on the suppressed node, whose
    // suppression names only 26494.
    const std::vector<Finding> expected = {
        {"/src/main.cpp", 7, 3, 26482, "text \xc3\xa9"},
        {"/src/main.cpp", 7, 3, 26490, "text \xc3\xa9"},
    };
    EXPECT_EQ(findings, expected);
    EXPECT_EQ(counts.notSelected, 1u);
    EXPECT_EQ(counts.compilerGenerated, 1u);
    EXPECT_EQ(counts.outsideUserCode, 2u);
    EXPECT_EQ(counts.suppressed, 1u);
}

}  // namespace
}  // namespace Qor::Host
