/*
 * Checks PathExpr as a plain word, where zero is the empty path and order is unsigned. It also
 * checks that PathExpr's host operations go through the PathModel installed with SetPathModel.
 * FakeModel makes each path a root id times 16 plus a depth, so parent, dereference and prefix
 * answers can be checked with simple arithmetic.
 */
#include "qorx/PathExpr.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qorx/PathModel.h"

namespace Qor::Qorx {
namespace {

TEST(PathExprTest, WordOperations) {
    constexpr PathExpr empty;
    constexpr PathExpr low(1);
    constexpr PathExpr high(0x8000000000000000ULL);
    // Zero is the empty word, and any non-zero word counts as valid.
    static_assert(!empty.IsValid() && low.IsValid());
    EXPECT_EQ(PathExpr(1), low);
    EXPECT_NE(low, high);
    // Unsigned order on the word: the top bit does not make a path "negative".
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    PathExpr copy;
    copy = high;
    EXPECT_EQ(copy.GetWord(), 0x8000000000000000ULL);
}

// A model whose paths are a root id times 16 plus a depth.
class FakeModel final : public PathModel {
public:
    PathExpr MakePath(const IR::Symbol*) override { return PathExpr(16); }
    // Each dereference adds one to the depth, so the first dereference of root 16 is 17.
    PathExpr Deref(PathExpr path, IR::Type*, bool) override { return PathExpr(path.GetWord() + 1); }
    PathExpr GetParent(PathExpr path) override {
        // A depth of zero marks a root, which has no parent; otherwise 17 goes back to 16.
        return path.GetWord() % 16 == 0 ? PathExpr() : PathExpr(path.GetWord() - 1);
    }
    IR::Type* GetType(PathExpr) override { return nullptr; }
    IR::Symbol* GetRoot(PathExpr) override { return nullptr; }
    bool IsPrefixOf(PathExpr prefix, PathExpr path) override {
        // A prefix needs the same root id and no greater depth, so 16 is a prefix of 17 but 17 is
        // not a prefix of 16.
        return prefix.GetWord() / 16 == path.GetWord() / 16 && prefix.GetWord() <= path.GetWord();
    }
};

TEST(PathExprTest, HostOperationsGoThroughTheInstalledModel) {
    // This symbol pointer is never dereferenced: the fake model ignores it and answers 16.
    const auto* symbol = reinterpret_cast<const IR::Symbol*>(std::uintptr_t{8});
    EXPECT_FALSE(PathExpr(symbol).IsValid()) << "no model: empty path";

    FakeModel model;
    // SetPathModel returns the model it replaces, which is put back at the end so other tests see
    // no model.
    PathModel* previous = SetPathModel(&model);
    PathExpr p(symbol);
    PathExpr star = p.Deref(nullptr, true);
    EXPECT_EQ(p.GetWord(), 16u);
    EXPECT_EQ(star.GetParent(), p);
    EXPECT_FALSE(p.GetParent().IsValid());
    EXPECT_TRUE(p.IsPrefixOf(star));
    EXPECT_FALSE(star.IsPrefixOf(p));
    EXPECT_FALSE(PathExpr().IsPrefixOf(p)) << "the empty path is nobody's prefix";
    // The fake would answer 1 here, which is valid, so the empty case must be handled before the
    // model is asked.
    EXPECT_FALSE(PathExpr().Deref(nullptr, true).IsValid());
    SetPathModel(previous);
}

}  // namespace
}  // namespace Qor::Qorx
