// Which parameters the const checker tracks, and the annotation redundancy
// rules (26450, 26452) met while it screens them.
#include <gtest/gtest.h>

#include "cfg/expr/Operator.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "tests/extensions/ombrix/foundation/ConstMessages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;
using namespace ConstReports;

// `x = *p` for a new local x of p's pointee type (int when it has none).
void ReadThrough(ConstFunction& f, IR::Symbol* p) {
    // x is declared int in every case; only the dereference expression takes GetPointee's result
    // as its type.
    FunctionBuilder& b = f.Body();
    IR::Type* pointee = p->GetType()->GetPointee();
    IR::Symbol* x = b.Local("x", b.Int());
    b.Statement(b.Assign(b.Sym(x), b.Unary(Operator::Dereference, b.Sym(p), pointee)));
}

// Each test gets a fresh host from the fixture; tests still assert IsReady before running any
// case.
class ParameterScreeningTest : public ::testing::Test {
protected:
    ConstCheckerHost host;
};

// An In-family annotation on a by-value parameter is reported as ByValueIn; other families,
// inexact spellings, the unnamed __formal and a global among the formals give nothing.
TEST_F(ParameterScreeningTest, ByValueParameters) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(host, {
                                 {"int with _In_",
                                  [](ConstFunction& f) {
                                      f.Param("n", f.Body().Int(), {"_In_"});
                                      return std::vector{ByValueIn(u"n")};
                                  }},
                                 {"int with __in_opt",
                                  [](ConstFunction& f) {
                                      f.Param("n", f.Body().Int(), {"__in_opt"});
                                      return std::vector{ByValueIn(u"n")};
                                  }},
                                 {"int with _Inout_ or _Out_",
                                  [](ConstFunction& f) {
                                      f.Param("a", f.Body().Int(), {"_Inout_"});
                                      f.Param("b", f.Body().Int(), {"_Out_"});
                                      return std::vector<Report>{};
                                  }},
                                 {"int with a differently spelled _in_",
                                  [](ConstFunction& f) {
                                      // Matching is exact, so none of these three spellings counts
                                      // as an In-family annotation and the list is empty.
                                      f.Param("n", f.Body().Int(), {"_in_", "In", ""});
                                      return std::vector<Report>{};
                                  }},
                                 {"class by value with _In_",
                                  [](ConstFunction& f) {
                                      // The rule holds for a class passed by value, not only for
                                      // int.
                                      f.Param("s", f.Body().Class("S"), {"_In_"});
                                      return std::vector{ByValueIn(u"s")};
                                  }},
                                 {"unnamed int with _In_",
                                  [](ConstFunction& f) {
                                      // The case treats __formal as an unnamed parameter; it is
                                      // screened out, so even its annotation goes unreported.
                                      f.Param("__formal", f.Body().Int(), {"_In_"});
                                      return std::vector<Report>{};
                                  }},
                                 {"global variable in the formals with _In_",
                                  [](ConstFunction& f) {
                                      f.GlobalFormal("g", f.Body().Int(), {"_In_"});
                                      return std::vector<Report>{};
                                  }},
                             });
}

// A pointer whose pointee is const gets no verdict: with an input annotation it gets
// ConstPointerIn, and without one it is not tracked at all.
TEST_F(ParameterScreeningTest, PointersToConst) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host, {
                  {"const int* with _In_opt_",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       ReadThrough(f, f.Param("p", b.PointerTo(b.ConstOf(b.Int())), {"_In_opt_"}));
                       return std::vector{ConstPointerIn(u"p")};
                   }},
                  {"const int* without annotation, read: not tracked",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       ReadThrough(f, f.Param("p", b.PointerTo(b.ConstOf(b.Int()))));
                       return std::vector<Report>{};
                   }},
                  {"pointer to a const alias (typedef const int CI; CI*) with _In_",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       // The const is found through the alias CI, so the pointer counts as
                       // pointing to const.
                       IR::Type* ci = b.AliasOf("CI", b.ConstOf(b.Int()));
                       f.Param("p", b.PointerTo(ci), {"_In_"});
                       return std::vector{ConstPointerIn(u"p")};
                   }},
                  {"int* const with _In_: tracked, so the const verdict decides",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       // Here const applies to the pointer itself, not the pointee, so p is
                       // tracked; being only read, it gets InCouldBeConst, which also carries the
                       // annotation text.
                       ReadThrough(f, f.Param("p", b.ConstOf(b.PointerTo(b.Int())), {"_In_"}));
                       return std::vector{InCouldBeConst(u"p", u"_In_")};
                   }},
                  {"pointer typedef (typedef int* IP; IP p), read",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       // The alias IP is looked through to a plain int*, tracked like one and,
                       // being only read, suggested const.
                       ReadThrough(f, f.Param("p", b.AliasOf("IP", b.PointerTo(b.Int()))));
                       return std::vector{CouldBeConst(u"p")};
                   }},
              });
}

// None of these get a verdict or an annotation report, even with _In_: references, void*, pointers
// to pointers, function pointers and the unnamed __formal.
TEST_F(ParameterScreeningTest, ParametersThatAreNeitherTrackedNorChecked) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host, {
                  {"reference, read",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       IR::Symbol* r = f.Param("r", b.ReferenceTo(b.Int()), {"_In_"});
                       ReadThrough(f, r);
                       return std::vector<Report>{};
                   }},
                  {"reference to const with _In_",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       f.Param("r", b.ReferenceTo(b.ConstOf(b.Int())), {"_In_"});
                       return std::vector<Report>{};
                   }},
                  {"void* with _In_",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       f.Param("v", b.PointerTo(b.Void()), {"_In_"});
                       return std::vector<Report>{};
                   }},
                  {"int** with _In_, only read",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       ReadThrough(f, f.Param("pp", b.PointerTo(b.PointerTo(b.Int())), {"_In_"}));
                       return std::vector<Report>{};
                   }},
                  {"pointer to const pointer with _In_",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       // Although the pointee is const here, it is itself a pointer, and no
                       // ConstPointerIn is expected.
                       f.Param("pp", b.PointerTo(b.ConstOf(b.PointerTo(b.Int()))), {"_In_"});
                       return std::vector<Report>{};
                   }},
                  {"function pointer with _In_",
                   [](ConstFunction& f) {
                       f.Param("fp", f.FunctionPointer({}), {"_In_"});
                       return std::vector<Report>{};
                   }},
                  {"unnamed int* with _In_, only read",
                   [](ConstFunction& f) {
                       FunctionBuilder& b = f.Body();
                       ReadThrough(f, f.Param("__formal", b.PointerTo(b.Int()), {"_In_"}));
                       return std::vector<Report>{};
                   }},
              });
}

// Annotation reports come first, in parameter order (n, then c), and the verdict for p follows
// even though p is the first parameter; __in counts as an In-family spelling like _In_.
TEST_F(ParameterScreeningTest, AnnotationReportsComeFirstThenVerdictsInParameterOrder) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(host, {
                                 {"int* p (_In_, read) before int n (_In_)",
                                  [](ConstFunction& f) {
                                      FunctionBuilder& b = f.Body();
                                      IR::Symbol* p = f.Param("p", b.PointerTo(b.Int()), {"_In_"});
                                      f.Param("n", b.Int(), {"_In_"});
                                      f.Param("c", b.PointerTo(b.ConstOf(b.Int())), {"__in"});
                                      ReadThrough(f, p);
                                      return std::vector{ByValueIn(u"n"), ConstPointerIn(u"c"),
                                                         InCouldBeConst(u"p", u"_In_")};
                                  }},
                             });
}

TEST_F(ParameterScreeningTest, NamesAreShownAsWritten) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(host, {
                                 {"a name beyond ASCII",
                                  [](ConstFunction& f) {
                                      // The literal is split before "e" because a hex escape takes
                                      // every following hex digit and e is one; the UTF-8 bytes
                                      // must come back as the same characters in the UTF-16 name
                                      // of the report.
                                      f.Param(
                                          "gr\xC3\xB6\xC3\x9F"
                                          "e",
                                          f.Body().Int(), {"_In_"});
                                      return std::vector{ByValueIn(u"gr\u00F6\u00DFe")};
                                  }},
                             });
}

// Without a function type the host declines the function outright: no report at all, not even
// ByValueIn for n, and the site sees a single Begin and End.
TEST_F(ParameterScreeningTest, FunctionWithoutTypeIsDeclined) {
    ASSERT_TRUE(host.IsReady());
    // Built by hand rather than through ExpectConstReports, so the host's result and site calls
    // can be checked after the run.
    ConstFunction f;
    FunctionBuilder& b = f.Body();
    f.Param("n", b.Int(), {"_In_"});
    ReadThrough(f, f.Param("p", b.PointerTo(b.Int())));
    f.OmitType();
    EXPECT_EQ(host.Run(f.Finish()), std::vector<Report>{});
    EXPECT_EQ(host.GetLastResult(), Host::PathRunResult::Declined);
    EXPECT_EQ(host.GetSiteCalls(), (std::vector<std::string>{"Begin", "End"}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
