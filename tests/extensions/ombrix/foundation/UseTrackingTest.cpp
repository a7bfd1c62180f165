// The const checker's bookkeeping where a host's walk does not reach every
// case: annotation lookup, attributing uses, pending assignment targets, path
// endings and the stop question. The extension is linked in directly.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Operator.h"
#include "cfg/symbol/Annotation.h"
#include "extensions/ombrix/foundation/AnnotationFamilies.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "host/paths/PathObjects.h"
#include "host/paths/PathTable.h"
#include "host/paths/PathTableScope.h"
#include "qorx/ExtensionSite.h"
#include "qorx/PathState.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"

namespace Qor::Ombrix {
namespace {

using IR::Operator;
using Testing::ConstFunction;
using Testing::FunctionBuilder;

// FindAnnotation scans the handles in order and returns the index, within the given family table,
// of the first annotation whose name equals an entry exactly, or -1. In entries here are __in 0,
// _In_ 1, __in_opt 2, _In_opt_ 3, and _Inout_ is Inout 1; for {"__inout_opt", "__in"} each family
// is searched on its own, giving In 0 and Inout 2.
TEST(FindAnnotationTest, FirstAnnotationThatSpellsAnEntryDecides) {
    struct Case {
        std::vector<std::string> names;
        int in;
        int inout;
    };
    const std::vector<Case> cases = {
        {{}, -1, -1},
        {{"__in"}, 0, -1},
        {{"_In_"}, 1, -1},
        {{"__in_opt"}, 2, -1},
        {{"_In_opt_"}, 3, -1},
        {{"_Inout_"}, -1, 1},
        {{"_Out_", "_In_"}, 1, -1},     // annotations of other families are passed over
        {{"__in_opt", "_In_"}, 2, -1},  // annotation order, not entry order
        {{"__inout_opt", "__in"}, 0, 2},
        {{"_in_", "_IN_", "In"}, -1, -1},  // case-sensitive, whole names
        {{"_In", "_In__", ""}, -1, -1},    // no prefixes or extensions
        {{"_In_\xC3\xA9"}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names));
        // All annotations are pushed before any handle is taken, since handles point into this
        // vector and a later push_back could move its elements.
        std::vector<IR::Annotation> annotations;
        for (const std::string& name : c.names) {
            annotations.push_back(IR::Annotation{name});
        }
        std::vector<Qorx::AnnotationHandle> handles;
        for (const IR::Annotation& annotation : annotations) {
            handles.push_back(&annotation);
        }
        EXPECT_EQ(FindAnnotation(InAnnotations, handles), c.in);
        EXPECT_EQ(FindAnnotation(InoutAnnotations, handles), c.inout);
    }
    const IR::Annotation in{"_In_"};
    // A null handle is skipped rather than ending the scan, so `in` after it still gives index 1.
    EXPECT_EQ(FindAnnotation(InAnnotations, {nullptr, &in}), 1) << "null handles are passed over";
    EXPECT_EQ(OutAnnotations[3], u"_Out_opt_");
}

// A list that counts the lists alive.
class CountedList final : public Utility::C_ReferenceCounted<Qorx::LocationList> {
public:
    // alive_ refers to a counter owned by the caller, which must outlive the list; construction
    // adds one and destruction takes one, so a count of zero after a call shows every list handed
    // out was released.
    CountedList(std::vector<std::uint64_t> ids, int& alive) : ids_(std::move(ids)), alive_(alive) {
        ++alive_;
    }
    ~CountedList() override { --alive_; }
    std::size_t Count() const override { return ids_.size(); }
    // at() throws std::out_of_range for an index past Count().
    std::uint64_t Get(std::size_t index) const override { return ids_.at(index); }

private:
    std::vector<std::uint64_t> ids_;
    int& alive_;
};

// Aliases given per path; records the questions it is asked.
class ScriptedState final : public Qorx::PathState {
public:
    // Every ShouldStop call is recorded, and all get the same answer, the `stop` flag.
    bool ShouldStop(IR::CfgNode* node, Qorx::HostWord first, Qorx::HostWord second) override {
        questions.push_back({node, first, second});
        return stop;
    }
    // Looks the path up by its word; an unknown path gets an empty list, not a null one, and each
    // list counts in `alive` until released.
    void GetAliases(Utility::RefPtr<Qorx::LocationList>& list,
                    const Qorx::PathExpr& path) override {
        asked.push_back(path);
        auto found = aliases.find(path.GetWord());
        list = Utility::RefPtr<Qorx::LocationList>::Adopt(new CountedList(
            found != aliases.end() ? found->second : std::vector<std::uint64_t>{}, alive));
    }

    struct Question {
        IR::CfgNode* node;
        Qorx::HostWord first;
        Qorx::HostWord second;
    };
    bool stop = false;
    // Alias ids per path word; tests fill it before the extension asks.
    std::map<std::uint64_t, std::vector<std::uint64_t>> aliases;
    // Each path GetAliases was asked for, in order; its size counts alias questions.
    std::vector<Qorx::PathExpr> asked;
    std::vector<Question> questions;
    int alive = 0;
};

class CountingSite final : public Qorx::ExtensionSite {
public:
    // Counts BeginFunction and EndFunction calls so tests can see whether the extension closed the
    // function; per-node defects are dropped, function-level ids kept.
    void BeginFunction(Qorx::AnalysisExtension*, IR::Cfg*) override { ++begun; }
    void EndFunction(Qorx::AnalysisExtension*) override { ++ended; }
    void ReportDefect(IR::CfgNode*, int, const Qorx::WideStringView*,
                      const Qorx::WideStringView*) override {}
    void ReportFunctionDefect(int id, const Qorx::WideStringView*,
                              const Qorx::WideStringView*) override {
        reported.push_back(id);
    }
    int begun = 0;
    int ended = 0;
    std::vector<int> reported;
};

// f(int* p, S* r, int n): p and r tracked; paths made in a table of the test.
class UseTrackingTest : public ::testing::Test {
protected:
    // Builds f(int* p, S* r, int n) with a local q of type int*; AnalyzeFunction screens it, and
    // n, passed by value, is not tracked, leaving p and r in that order.
    void SetUp() override {
        FunctionBuilder& b = function.Body();
        s = b.Class("S");
        field = b.Field(s, "m", b.Int());
        p = function.Param("p", b.PointerTo(b.Int()));
        r = function.Param("r", b.PointerTo(s));
        function.Param("n", b.Int());
        local = b.Local("q", b.PointerTo(b.Int()));
        cfg = &function.Finish();
        extension.SetSite(&site);
        ASSERT_TRUE(extension.AnalyzeFunction(nullptr, cfg));
        ASSERT_EQ(extension.trackedParams.size(), 2u);
    }

    // A dereference step with no pointee type, used to build alias keys and longer paths from a
    // root.
    Qorx::PathExpr Deref(Qorx::PathExpr path) { return table.MakeDeref(path, nullptr, true); }
    std::uint32_t UsesOf(std::size_t i) const { return extension.trackedParams[i].uses; }

    Host::PathTable table;
    // Declared after table, so it is constructed once the table exists and destroyed before it.
    Host::PathTableScope scope{table};
    ConstFunction function;
    IR::Type* s = nullptr;
    IR::Symbol* field = nullptr;
    IR::Symbol* p = nullptr;
    IR::Symbol* r = nullptr;
    IR::Symbol* local = nullptr;
    IR::Cfg* cfg = nullptr;
    CountingSite site;
    ScriptedState state;
    FoundationProfileXtension extension;
};

// Screening gives each tracked parameter its root path, a dereference path typed with the pointee,
// its position in the formals, no uses and an empty alias set; the site saw the function begin but
// not end.
TEST_F(UseTrackingTest, ScreeningRecordsPathsAndIndexes) {
    const TrackedParam& first = extension.trackedParams[0];
    EXPECT_EQ(first.path, table.MakeRoot(p));
    EXPECT_EQ(first.derefPath, table.MakeDeref(first.path, function.Body().Int(), true));
    EXPECT_EQ(first.parameterIndex, 0u);
    EXPECT_EQ(extension.trackedParams[1].parameterIndex, 1u);
    EXPECT_EQ(first.uses, 0u);
    EXPECT_TRUE(first.aliasSet.empty());
    EXPECT_EQ(site.begun, 1);
    EXPECT_EQ(site.ended, 0) << "a tracked function stays open";
}

// MarkUse ORs the use into the first tracked parameter whose path is a prefix of the given one and
// returns whether any matched; an empty path matches nothing.
TEST_F(UseTrackingTest, DirectUsesMarkTheParameterThatIsAPrefix) {
    const Qorx::PathExpr pPath = table.MakeRoot(p);
    const Qorx::PathExpr rPath = table.MakeRoot(r);
    EXPECT_FALSE(extension.MarkUse(&state, {}, Read));
    EXPECT_TRUE(extension.MarkUse(&state, extension.trackedParams[0].derefPath, Read));
    EXPECT_EQ(UsesOf(0), Read);
    // The field of *r and r itself both have r as prefix, so r collects Write and Escape.
    EXPECT_TRUE(extension.MarkUse(&state, table.MakeField(Deref(rPath), field), Write));
    EXPECT_TRUE(extension.MarkUse(&state, rPath, Escape));
    EXPECT_EQ(UsesOf(1), Write | Escape);
    // Another dereference step of p (another pointee type) still has p as its prefix.
    EXPECT_TRUE(extension.MarkUse(&state, table.MakeDeref(pPath, nullptr, false), Write));
    EXPECT_EQ(UsesOf(0), ReadWrite);
    EXPECT_TRUE(state.asked.empty()) << "direct uses need no alias question";
}

// q is not a parameter, so uses through it reach p or r only by shared alias ids, which BeginPaths
// supplies.
TEST_F(UseTrackingTest, UsesThroughCopiesNeedTheAliasSetsOfBeginPaths) {
    const Qorx::PathExpr pPath = table.MakeRoot(p);
    const Qorx::PathExpr rPath = table.MakeRoot(r);
    const Qorx::PathExpr qPath = table.MakeRoot(local);
    state.aliases[pPath.GetWord()] = {5};
    state.aliases[rPath.GetWord()] = {7, 8};
    state.aliases[qPath.GetWord()] = {8};
    state.aliases[Deref(qPath).GetWord()] = {5};

    EXPECT_FALSE(extension.MarkUse(&state, qPath, Write)) << "no alias sets before BeginPaths";
    EXPECT_EQ(UsesOf(0) | UsesOf(1), 0u);

    // BeginPaths fills each tracked parameter's alias set from the ids of its root path: p gets
    // {5}, r gets {7, 8}.
    EXPECT_EQ(extension.BeginPaths(nullptr, &state).data, nullptr);
    EXPECT_EQ(extension.trackedParams[0].aliasSet, (std::set<std::uint64_t>{5}));
    EXPECT_EQ(extension.trackedParams[1].aliasSet, (std::set<std::uint64_t>{7, 8}));

    // q's ids {8} meet r's set, so the read goes to r.
    EXPECT_TRUE(extension.MarkUse(&state, qPath, Read));
    EXPECT_EQ(UsesOf(1), Read);
    // *q reaches both (q's own ids and its pointee's): the first in order takes it.
    EXPECT_TRUE(extension.MarkUse(&state, Deref(qPath), Write));
    // Worked: *q's ids are {8} from q and {5} from *q, that is {5, 8}; p is checked first and
    // takes the Write, leaving r at Read.
    EXPECT_EQ(UsesOf(0), Write);
    EXPECT_EQ(UsesOf(1), Read);
    EXPECT_EQ(state.alive, 0) << "every list is released";

    // A set is asked for again only while it is empty.
    state.asked.clear();
    extension.BeginPaths(nullptr, &state);
    EXPECT_TRUE(state.asked.empty());
}

TEST_F(UseTrackingTest, AliasSetOfAPathTakesEveryShorterPath) {
    const Qorx::PathExpr qPath = table.MakeRoot(local);
    const Qorx::PathExpr deep = table.MakeField(Deref(Deref(qPath)), field);
    state.aliases[qPath.GetWord()] = {1};
    state.aliases[Deref(qPath).GetWord()] = {3, 2};
    state.aliases[deep.GetWord()] = {2, 9};
    // BuildAliasSet unions the ids of the path and of each shorter prefix: q {1}, *q {3, 2}, **q
    // none, (**q).m {2, 9}, giving {1, 2, 3, 9} from four questions.
    EXPECT_EQ(FoundationProfileXtension::BuildAliasSet(&state, deep),
              (std::set<std::uint64_t>{1, 2, 3, 9}));
    EXPECT_EQ(state.asked.size(), 4u);
    EXPECT_EQ(state.alive, 0);
    // An empty path yields an empty set.
    EXPECT_TRUE(FoundationProfileXtension::BuildAliasSet(&state, {}).empty());
}

// VisitExpression records an assignment's left side as pending; while it is pending, TransferUse
// and TransferExpression on that target mark nothing.
TEST_F(UseTrackingTest, PendingTargetsHideAnAssignmentsTargetUntilItIsTransferred) {
    FunctionBuilder& b = function.Body();
    IR::Expression* target = b.Unary(Operator::Dereference, b.Sym(p), b.Int());
    IR::Expression* assign = b.Assign(target, b.Const(1));
    Host::FixedPathSource targetPath(extension.trackedParams[0].derefPath);
    Host::FixedPathSource nothing({});
    Host::FixedPathSource localPath(table.MakeRoot(local));

    extension.VisitExpression(nullptr, target);  // not an assignment: nothing happens
    EXPECT_TRUE(extension.pendingTargets.empty());
    extension.VisitExpression(nullptr, assign);
    EXPECT_TRUE(extension.pendingTargets.contains(target));

    extension.TransferUse(nullptr, target, nullptr, &state, nullptr, &targetPath);
    extension.TransferExpression(nullptr, target, nullptr, &state, nullptr, &targetPath, &nothing);
    EXPECT_EQ(UsesOf(0), 0u) << "the lone evaluation of the target is ignored";

    // Calls do not consult the pending targets.
    const Qorx::CallArgumentPath arguments[] = {{extension.trackedParams[0].derefPath, {}}};
    extension.TransferCall(nullptr, nullptr, &state, nullptr, nullptr, arguments);
    EXPECT_EQ(UsesOf(0), ReadWrite) << "a call of unknown callee reads and writes";

    // Uses are reset so the next mark is seen on its own.
    extension.trackedParams[0].uses = 0;
    // The assignment's own transfer marks the target path Write and drops the target from the
    // pending set; later transfers of the target count as ordinary uses again.
    extension.TransferExpression(nullptr, assign, nullptr, &state, nullptr, &targetPath,
                                 &localPath);
    EXPECT_EQ(UsesOf(0), Write);
    EXPECT_FALSE(extension.pendingTargets.contains(target));
    extension.TransferUse(nullptr, target, nullptr, &state, nullptr, &targetPath);
    EXPECT_EQ(UsesOf(0), ReadWrite) << "released by its own assignment";
}

// Visiting the outer assignment pends its left side, the inner assignment; visiting that inner
// assignment releases it and pends its own left side, x.
TEST_F(UseTrackingTest, AnAssignmentThatIsATargetItselfIsReleasedWhenVisited) {
    FunctionBuilder& b = function.Body();
    IR::Symbol* x = b.Local("x", b.Int());
    IR::Expression* inner = b.Assign(b.Sym(x), b.Const(1));
    IR::Expression* outer = b.Assign(inner, b.Const(2));
    extension.VisitExpression(nullptr, outer);
    EXPECT_TRUE(extension.pendingTargets.contains(inner));
    extension.VisitExpression(nullptr, inner);
    EXPECT_FALSE(extension.pendingTargets.contains(inner));
    EXPECT_TRUE(extension.pendingTargets.contains(inner->GetChild(0)));
}

// For `x = value`, the value's path gets Read when the value is a dereference and Escape when it
// is a pointer, after casts are stripped; a computed value or an address marks nothing, and an
// untyped value is taken as Escape.
TEST_F(UseTrackingTest, AssignedValuesReadOrEscapeByTheirStrippedType) {
    FunctionBuilder& b = function.Body();
    IR::Symbol* x = b.Local("x", b.Int());
    Host::FixedPathSource pointee(extension.trackedParams[0].derefPath);
    Host::FixedPathSource pointer(table.MakeRoot(p));
    Host::FixedPathSource target(table.MakeRoot(x));
    struct Case {
        const char* name;
        IR::Expression* value;
        Host::FixedPathSource* source;
        std::uint32_t uses;
    };
    IR::Expression* star = b.Unary(Operator::Dereference, b.Sym(p), b.Int());
    const Case cases[] = {
        {"x = *p", star, &pointee, Read},
        {"x = (long)*p", b.Unary(Operator::StaticCast, star, b.Types().GetLong()), &pointee, Read},
        {"x = p", b.Sym(p), &pointer, Escape},
        {"x = (char*)p: casts stripped",
         b.Unary(Operator::TypeCast, b.Sym(p), b.PointerTo(b.Types().GetChar())), &pointer, Escape},
        {"x = *p + 1: computed", b.Binary(Operator::Plus, star, b.Const(1), b.Int()), &pointee, 0},
        {"x = &*p: an address", b.AddressOf(star), &pointer, 0},
        {"x = untyped", b.Expressions().MakeInexpressible(nullptr), &pointee, Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses are cleared for each case so each expectation sees only its own assignment.
        extension.trackedParams[0].uses = 0;
        IR::Expression* assign = b.Assign(b.Sym(x), c.value);
        extension.TransferExpression(nullptr, assign, nullptr, &state, nullptr, &target, c.source);
        EXPECT_EQ(UsesOf(0), c.uses);
    }
}

// EndPath sets pathCompleted only for a status of 2 or less: 3, 7 and the largest 32-bit value
// leave it false; AnalyzeFunction clears it for the next function.
TEST_F(UseTrackingTest, PathsEndingWithStatusTwoOrLessCompleteTheFunction) {
    for (std::uint32_t status : {3u, 7u, 0xFFFFFFFFu}) {
        Host::FixedPathOutcome outcome(status);
        extension.EndPath(nullptr, &outcome);
        EXPECT_FALSE(extension.pathCompleted) << status;
    }
    Host::FixedPathOutcome done(2);
    extension.EndPath(nullptr, &done);
    EXPECT_TRUE(extension.pathCompleted);
    ASSERT_TRUE(extension.AnalyzeFunction(nullptr, cfg));
    EXPECT_FALSE(extension.pathCompleted) << "reset per function";
}

// With stop set, each of the three transfer callbacks asks ShouldStop, ends the function at the
// site and marks nothing: three questions and three EndFunction calls.
TEST_F(UseTrackingTest, StopAnswerEndsTheFunctionWithoutMarking) {
    FunctionBuilder& b = function.Body();
    IR::Expression* use = b.Sym(p);
    IR::CfgNode* node = cfg->GetEntry();
    const int word = 0;
    Host::FixedPathSource path(table.MakeRoot(p));
    const Qorx::CallArgumentPath arguments[] = {{table.MakeRoot(p), {}}};
    state.stop = true;
    extension.TransferUse(node, use, &word, &state, nullptr, &path);
    extension.TransferExpression(node, use, &word, &state, nullptr, &path, &path);
    extension.TransferCall(node, &word, &state, nullptr, nullptr, arguments);
    EXPECT_EQ(UsesOf(0), 0u);
    EXPECT_EQ(site.ended, 3);
    ASSERT_EQ(state.questions.size(), 3u);
    // Each question carries the node and the two arguments after it.
    EXPECT_EQ(state.questions[0].node, node);
    EXPECT_EQ(state.questions[0].first, use);
    EXPECT_EQ(state.questions[0].second, &word);
    EXPECT_EQ(state.questions[2].first, &word);
    EXPECT_EQ(state.questions[2].second, &state);
}

}  // namespace
}  // namespace Qor::Ombrix
