/*
 * Checks PathTable, which keeps one word per distinct path built from a root symbol plus
 * dereference and field steps. It also checks PathTableScope, which makes a table current for
 * PathExpr's own operations on the calling thread. The fixture makes a class S with an int field
 * m, a pointer-to-S parameter p and a pointer-to-int local q before each test. The tests cover
 * repeated making, parent, root, type and prefix queries, words the table never made, nested
 * scopes and scopes on separate threads.
 */
#include "host/paths/PathTable.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/paths/PathTableScope.h"
#include "qorx/PathExpr.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Host {
namespace {

using Ombrix::Testing::FunctionBuilder;
using Qorx::PathExpr;

class PathTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = b.Class("S");
        m = b.Field(s, "m", b.Int());
        p = b.Parameter("p", b.PointerTo(s));
        q = b.Local("q", b.PointerTo(b.Int()));
    }

    FunctionBuilder b;
    IR::Type* s = nullptr;
    IR::Symbol* m = nullptr;
    IR::Symbol* p = nullptr;
    IR::Symbol* q = nullptr;
    PathTable table;
};

TEST_F(PathTableTest, SameStepsGiveTheSamePath) {
    const PathExpr root = table.MakeRoot(p);
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(table.MakeRoot(p), root);
    EXPECT_NE(table.MakeRoot(q), root);
    const PathExpr star = table.MakeDeref(root, s, true);
    EXPECT_EQ(table.MakeDeref(root, s, true), star);
    EXPECT_NE(table.MakeDeref(root, s, false), star) << "the flag is part of the step";
    EXPECT_NE(table.MakeDeref(root, b.Int(), true), star) << "so is the pointee type";
    const PathExpr member = table.MakeField(star, m);
    EXPECT_EQ(table.MakeField(star, m), member);
    // The six paths are the roots p and q, three dereferences of p that differ in flag or pointee
    // type, and the field m.
    EXPECT_EQ(table.GetPathCount(), 6u);

    // A null symbol, an empty parent or a null field makes no path and gives the empty word.
    EXPECT_FALSE(table.MakeRoot(nullptr).IsValid());
    EXPECT_FALSE(table.MakeDeref({}, s, true).IsValid());
    EXPECT_FALSE(table.MakeField({}, m).IsValid());
    EXPECT_FALSE(table.MakeField(star, nullptr).IsValid());
}

TEST_F(PathTableTest, ParentsRootsTypesAndPrefixes) {
    const PathExpr root = table.MakeRoot(p);
    const PathExpr star = table.MakeDeref(root, s, true);
    const PathExpr member = table.MakeField(star, m);
    const PathExpr other = table.MakeRoot(q);

    EXPECT_EQ(table.GetParent(member), star);
    EXPECT_EQ(table.GetParent(star), root);
    EXPECT_FALSE(table.GetParent(root).IsValid());
    for (PathExpr path : {root, star, member}) {
        EXPECT_EQ(table.GetRoot(path), p);
    }
    EXPECT_EQ(table.GetType(root), p->GetType());
    EXPECT_EQ(table.GetType(star), s);
    EXPECT_EQ(table.GetType(member), b.Int());
    // A field step is known by its field; the type of its first making stays.
    EXPECT_EQ(table.MakeField(star, m, b.Double()), member);
    // A field under the unflagged dereference is a new path, so its first making sets its type to
    // double.
    EXPECT_EQ(table.GetType(table.MakeField(table.MakeDeref(root, s, false), m, b.Double())),
              b.Double());

    EXPECT_TRUE(table.IsPrefixOf(root, root));
    EXPECT_TRUE(table.IsPrefixOf(root, member));
    EXPECT_TRUE(table.IsPrefixOf(star, member));
    EXPECT_FALSE(table.IsPrefixOf(member, star));
    EXPECT_FALSE(table.IsPrefixOf(other, member));
    // The flag differs, so this dereference is a different path and does not lie on member's
    // chain.
    EXPECT_FALSE(table.IsPrefixOf(table.MakeDeref(root, s, false), member));
    EXPECT_FALSE(table.IsPrefixOf({}, member));
    EXPECT_FALSE(table.IsPrefixOf(root, {}));
}

TEST_F(PathTableTest, WordsTheTableDidNotMakeAnswerLikeTheEmptyPath) {
    table.MakeRoot(p);
    // No call on this table returned this word; every query answers for it as for the empty path.
    const PathExpr foreign(12345);
    EXPECT_EQ(table.GetStep(foreign), nullptr);
    EXPECT_FALSE(table.GetParent(foreign).IsValid());
    EXPECT_EQ(table.GetRoot(foreign), nullptr);
    EXPECT_EQ(table.GetType(foreign), nullptr);
    EXPECT_FALSE(table.MakeDeref(foreign, s, true).IsValid());
    // A word the table made is a prefix of itself, but a foreign word is not.
    EXPECT_FALSE(table.IsPrefixOf(foreign, foreign));
}

TEST_F(PathTableTest, PathOperationsUseTheTableOfTheCurrentScope) {
    // Outside every scope, PathExpr's constructor has no table to use and yields the empty path.
    EXPECT_FALSE(PathExpr(p).IsValid()) << "outside every scope";
    {
        PathTableScope scope(table);
        EXPECT_EQ(PathTableScope::GetCurrentTable(), &table);
        const PathExpr root(p);
        EXPECT_EQ(root, table.MakeRoot(p));
        const PathExpr star = root.Deref(s, true);
        EXPECT_EQ(star, table.MakeDeref(root, s, true));
        EXPECT_EQ(star.GetParent(), root);
        EXPECT_EQ(star.Root(), p);
        EXPECT_EQ(star.Type(), s);
        EXPECT_TRUE(root.IsPrefixOf(star));

        PathTable inner;
        inner.MakeRoot(q);
        {
            PathTableScope nested(inner);
            // inner made q first, so its word for p is not the one table gave.
            EXPECT_NE(PathExpr(p), root) << "the inner table answers";
        }
        EXPECT_EQ(PathExpr(p), root) << "and the outer one again after it";
    }
    // The end of a scope brings back the table that was current before it; here that is none.
    EXPECT_EQ(PathTableScope::GetCurrentTable(), nullptr);
    EXPECT_FALSE(PathExpr(p).IsValid());
}

TEST_F(PathTableTest, EachThreadHasItsOwnTable) {
    PathTable other;
    // other makes two roots first, so p gets a different word in it than in table.
    other.MakeRoot(q);
    other.MakeRoot(s->GetSymbol());
    PathExpr here;
    PathExpr there;
    PathTableScope scope(table);
    // The worker's scope covers only its own thread; the main thread keeps table for here.
    std::thread worker([&] {
        PathTableScope workerScope(other);
        there = PathExpr(p);
    });
    here = PathExpr(p);
    worker.join();
    EXPECT_EQ(here, table.MakeRoot(p));
    EXPECT_EQ(there, other.MakeRoot(p));
    EXPECT_NE(here, there);
}

}  // namespace
}  // namespace Qor::Host
