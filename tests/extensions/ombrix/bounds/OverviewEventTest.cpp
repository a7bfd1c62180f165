// One statement end to end: a[i] = 0 with a local array of ten ints and a
// parameter i, through both registered checkers of the real plug-in.
#include <gtest/gtest.h>

#include <vector>

#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Ombrix::Testing {
namespace {

TEST(OverviewEventTest, StoringIntoADynamicallyIndexedArrayElementIsOneDefect) {
    CheckerHost host;
    ASSERT_TRUE(host.IsReady());
    FunctionBuilder b("store");
    IR::Symbol* a = b.Local("a", b.ArrayOf(b.Int(), 10));
    IR::Symbol* i = b.Parameter("i", b.Int());
    b.Declare(a);
    IR::Expression* element = b.Index(b.AddressOf(b.Sym(a)), b.Sym(i), b.Int());
    IR::CfgNode* store = b.Statement(b.Assign(element, b.Const(0)));
    b.Return();
    IR::Cfg& cfg = b.Finish();

    const std::vector<Report> reports = host.Run(cfg);

    EXPECT_EQ(
        reports,
        (std::vector<Report>{{store, 26482,
                              u"Only index into arrays using constant expressions. (bounds.2: "
                              u"https://sentrel.dev/fwlink/p/?LinkID=620414)"}}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
