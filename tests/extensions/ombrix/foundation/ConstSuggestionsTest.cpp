// Suggestions that would not compile, or would contradict what the function
// does, are not made: the facts the front end records on symbols and the
// function's virtual kind decide. Each suggestion carries the front end's
// edits.
#include <gtest/gtest.h>

#include "cfg/configuration/CommandLine.h"
#include "cfg/configuration/SettingsSnapshot.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/expr/Operator.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/SymbolManager.h"
#include "host/paths/ConstSettings.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "tests/extensions/ombrix/foundation/ConstMessages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;
using namespace ConstReports;

// Records a front-end fact on a single symbol, such as parameter p, by adding it as an annotation
// through that symbol's own manager. Facts about the function itself go through
// ConstFunction::AddFunctionAnnotation instead.
void Note(FunctionBuilder& b, IR::Symbol* symbol, std::string_view fact) {
    b.Expressions().GetSymbolManager(symbol)->AddAnnotation(symbol,
                                                            IR::Annotation{std::string(fact)});
}

// A member function f of S that only reads this->m, and a pointer parameter p
// that it only reads.
struct Reader {
    // Kept so that a case can attach facts to p's symbol after the body has been built.
    IR::Symbol* p;
};
// Builds the same body for every case: one read through this and one read through p, with no
// writes. Without any facts, both the member function and p are therefore expected to be reported
// as could-be-const.
Reader MakeReader(ConstFunction& f) {
    FunctionBuilder& b = f.Body();
    IR::Type* s = b.Class("S");
    IR::Symbol* m = b.Field(s, "m", b.Int());
    // Making f a member function is what makes report 26404 possible; the read of this->m is the
    // only use of this.
    IR::Symbol* self = f.This(b.PointerTo(s));
    IR::Symbol* p = f.Param("p", b.PointerTo(b.Int()));
    IR::Symbol* x = b.Local("x", b.Int());
    b.Statement(b.Assign(b.Sym(x), b.Member(Operator::Arrow, b.Sym(self), m)));
    b.Statement(b.Assign(b.Sym(x), b.Unary(Operator::Dereference, b.Sym(p), b.Int())));
    return Reader{p};
}

// The member report comes first and p's report second; the cases that expect both reports compare
// against this order.
const Report kBoth[] = {MemberCouldBeConst(u"f"), CouldBeConst(u"p")};

// Each case adds one fact to an otherwise identical function, and the expected list shows which
// suggestion that fact removes. Facts on the function drop 26404, facts on p drop p's 26400, a
// virtual or override kind drops both, and kNoConstEdit on both drops both.
TEST(ConstSuggestionsTest, FactsThatForbidASuggestion) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    Host::EnsureConstSettings();
    ExpectConstReports(host, {
                                 {"no facts: both suggested",
                                  [](ConstFunction& f) {
                                      MakeReader(f);
                                      return std::vector<Report>(std::begin(kBoth),
                                                                 std::end(kBoth));
                                  }},
                                 {"virtual: neither this nor the parameters",
                                  [](ConstFunction& f) {
                                      MakeReader(f);
                                      // Set before Finish, because the kind is given to the
                                      // function's symbol only when Finish makes it.
                                      f.SetVirtualKind(IR::VirtualKind::Virtual);
                                      return std::vector<Report>{};
                                  }},
                                 {"an override: the same",
                                  [](ConstFunction& f) {
                                      MakeReader(f);
                                      f.SetVirtualKind(IR::VirtualKind::Override);
                                      return std::vector<Report>{};
                                  }},
                                 {"a const overload of the function",
                                  [](ConstFunction& f) {
                                      MakeReader(f);
                                      f.AddFunctionAnnotation(IR::ConstFacts::kConstOverload);
                                      return std::vector{CouldBeConst(u"p")};
                                  }},
                                 {"an overload differing in the parameter's constness",
                                  [](ConstFunction& f) {
                                      Reader r = MakeReader(f);
                                      Note(f.Body(), r.p, IR::ConstFacts::kConstOverload);
                                      return std::vector{MemberCouldBeConst(u"f")};
                                  }},
                                 {"no edit possible",
                                  [](ConstFunction& f) {
                                      Reader r = MakeReader(f);
                                      // The fact is placed on both the function and p, so both
                                      // suggestions disappear together.
                                      f.AddFunctionAnnotation(IR::ConstFacts::kNoConstEdit);
                                      Note(f.Body(), r.p, IR::ConstFacts::kNoConstEdit);
                                      return std::vector<Report>{};
                                  }},
                                 {"changes owned state: left out under logical constness",
                                  [](ConstFunction& f) {
                                      MakeReader(f);
                                      // Under the logical-constness setting left by
                                      // EnsureConstSettings, this fact removes only the member
                                      // suggestion, while p is still reported.
                                      f.AddFunctionAnnotation(IR::ConstFacts::kChangesOwnedState);
                                      return std::vector{CouldBeConst(u"p")};
                                  }},
                                 {"changes what the parameter's pointee owns: the same",
                                  [](ConstFunction& f) {
                                      Reader r = MakeReader(f);
                                      Note(f.Body(), r.p, IR::ConstFacts::kChangesOwnedState);
                                      return std::vector{MemberCouldBeConst(u"f")};
                                  }},
                             });
}

TEST(ConstSuggestionsTest, LogicalConstnessCanBeTurnedOff) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    Host::EnsureConstSettings();
    // The snapshot is taken before the switch, so the Restore at the end puts back the settings
    // that were in force before the switch.
    Configuration::SettingsSnapshot saved;
    // Turns logical constness off, so the owned-state facts below no longer hold back either
    // suggestion.
    Configuration::ProcessSwitch("ConstLogical=false", true);
    ExpectConstReports(host, {
                                 {"changes owned state, suggested all the same",
                                  [](ConstFunction& f) {
                                      Reader r = MakeReader(f);
                                      f.AddFunctionAnnotation(IR::ConstFacts::kChangesOwnedState);
                                      // Both owned-state facts are present, yet kBoth is expected;
                                      // the same facts remove suggestions in
                                      // FactsThatForbidASuggestion.
                                      Note(f.Body(), r.p, IR::ConstFacts::kChangesOwnedState);
                                      return std::vector<Report>(std::begin(kBoth),
                                                                 std::end(kBoth));
                                  }},
                             });
    // This is the only place where the ConstLogical switch is undone.
    saved.Restore();
}

TEST(ConstSuggestionsTest, SuggestionsCarryTheirEdits) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ConstFunction f;
    Reader r = MakeReader(f);
    // A fact that starts with this prefix carries one code edit. The expected edits below show the
    // text after the prefix, each ending in a newline.
    const std::string prefix(IR::ConstFacts::kConstEditPrefix);
    // There are two edits on the function, and the expected member edit text joins them in the
    // order they were added.
    f.AddFunctionAnnotation(prefix + "/src/s.h\t3\t12\t const");
    f.AddFunctionAnnotation(prefix + "/src/s.cpp\t7\t15\t const");
    Note(f.Body(), r.p, prefix + "/src/s.h\t3\t8\tconst ");
    // Run returns both reports. TakeCodeEdits then gives one text per report in the same order:
    // the member report's two edits first, then p's single edit.
    EXPECT_EQ(host.Run(f.Finish()), std::vector<Report>(std::begin(kBoth), std::end(kBoth)));
    EXPECT_EQ(host.TakeCodeEdits(), (std::vector<Utility::WideString>{
                                        u"/src/s.h\t3\t12\t const\n/src/s.cpp\t7\t15\t const\n",
                                        u"/src/s.h\t3\t8\tconst \n"}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
