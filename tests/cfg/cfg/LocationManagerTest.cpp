/*
 * Tests the lazy place table of LocationManager: an entity gets either a SourcePlace directly or
 * an opaque handle, and the PlaceResolver turns a handle into a place only when that place is
 * first read. LineResolver logs every handle it is asked for, so the tests can count resolutions.
 * Entities supplies distinct expressions and symbols to use as keys, and the fixture wires a
 * resolver and those keys to a fresh manager. The tests cover caching, the first record winning,
 * handles lost when the resolver is removed, resolving everything at once, handles that resolve to
 * nothing, and how long adopted resolvers live.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {
namespace {

// Places from handles: handle n is placed on line n; handle 0 has no place.
class LineResolver final : public PlaceResolver {
public:
    explicit LineResolver(LocationManager& locations, bool* gone = nullptr)
        : locations_(locations), gone_(gone) {}
    // Raising the flag lets a test see exactly when the manager destroys a resolver it adopted.
    ~LineResolver() override {
        if (gone_ != nullptr) {
            *gone_ = true;
        }
    }

    SourcePlace Resolve(std::uintptr_t handle) override {
        resolved.push_back(handle);
        if (handle == 0) {
            // An empty place: the manager must treat this as "no place", not as a place with null
            // parts.
            return {};
        }
        const Location* at = locations_.MakeLocation("/src/a.cpp", handle, 5);
        return SourcePlace{at, locations_.MakeLocation("/src/a.cpp", handle, 9), at};
    }

    // Every handle passed in, in call order and with repeats, so a handle resolved twice would
    // show up twice.
    std::vector<std::uintptr_t> resolved;

private:
    // The same manager that calls Resolve, so the Locations it hands back come from the table they
    // are placed in.
    LocationManager& locations_;
    bool* gone_;
};

// Eight expressions and eight symbols to place.
class Entities {
public:
    // Constants 0 to 7 with no type and globals v0 to v7. Only their identity matters here, as
    // keys of the place table.
    Entities() {
        for (int i = 0; i < 8; ++i) {
            expressions_.push_back(manager_->MakeIntegerConstant(i, nullptr));
            symbols_.push_back(manager_->GetGlobalSymbolManager()->MakeVariable(
                "v" + std::to_string(i), SymbolKind::GlobalVariable, nullptr, nullptr));
        }
    }
    const Expression* Expr(int i) const { return expressions_[static_cast<std::size_t>(i)]; }
    const Symbol* Sym(int i) const { return symbols_[static_cast<std::size_t>(i)]; }

private:
    // This is a default member initializer, so it runs before the constructor body and the manager
    // already exists when the loop makes entities.
    Utility::RefPtr<ExpressionManager> manager_ =
        Utility::RefPtr<ExpressionManager>::Adopt(CreateExpressionManager());
    std::vector<const Expression*> expressions_;
    std::vector<const Symbol*> symbols_;
};

class LazyPlacesTest : public ::testing::Test {
protected:
    // Declaration order matters: locations binds to manager, and resolver binds to locations, so
    // each must be declared after the one it reads.
    Utility::RefPtr<LocationManager> manager =
        Utility::RefPtr<LocationManager>::Adopt(CreateLocationManager());
    LocationManager& locations = *manager;
    LineResolver resolver{locations};
    Entities entities;
};

TEST_F(LazyPlacesTest, HandlesAreWorkedOutOnceWhenFirstAskedFor) {
    locations.SetPlaceResolver(&resolver);
    locations.SetPlaceHandle(entities.Expr(0), 12);
    locations.SetPlaceHandle(entities.Sym(1), 30);
    EXPECT_TRUE(locations.HasPlace(entities.Expr(0)));
    EXPECT_FALSE(locations.HasPlace(entities.Expr(2)));
    // No entity: none (not an empty slot of the table).
    EXPECT_FALSE(locations.HasPlace(static_cast<const Expression*>(nullptr)));
    EXPECT_EQ(locations.GetPlace(static_cast<const Symbol*>(nullptr)), nullptr);
    // HasPlace answers from the recorded handle alone, without asking the resolver.
    EXPECT_TRUE(resolver.resolved.empty());

    const SourcePlace* place = locations.GetPlace(entities.Expr(0));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->focus->line, 12u);
    EXPECT_EQ(place->end->column, 9u);
    // The second read returns the cached pointer rather than resolving again, which is why 12
    // appears only once in the log.
    EXPECT_EQ(locations.GetPlace(entities.Expr(0)), place);
    EXPECT_EQ(locations.GetPlace(entities.Sym(1))->begin->line, 30u);
    EXPECT_EQ(resolver.resolved, (std::vector<std::uintptr_t>{12, 30}));
    EXPECT_EQ(locations.GetPlace(entities.Expr(2)), nullptr);
}

// Expr(0) is placed first, so its later handle 40 is ignored and never resolved. Expr(1) gets
// handle 41 first, so the later SetPlace and handle 42 are both ignored. Only 41 is resolved, and
// only when Expr(1) is read.
TEST_F(LazyPlacesTest, TheFirstPlaceRecordedStays) {
    locations.SetPlaceResolver(&resolver);
    const Location* at = locations.MakeLocation("/src/b.cpp", 2, 3);
    const SourcePlace known{at, at, at};
    locations.SetPlace(entities.Expr(0), known);
    locations.SetPlaceHandle(entities.Expr(0), 40);
    locations.SetPlaceHandle(entities.Expr(1), 41);
    locations.SetPlace(entities.Expr(1), known);
    locations.SetPlaceHandle(entities.Expr(1), 42);

    EXPECT_EQ(locations.GetPlace(entities.Expr(0))->focus, at);
    EXPECT_EQ(locations.GetPlace(entities.Expr(1))->focus->line, 41u);
    EXPECT_EQ(resolver.resolved, (std::vector<std::uintptr_t>{41}));
}

TEST_F(LazyPlacesTest, WithoutTheResolverOnlyWorkedOutPlacesRemain) {
    locations.SetPlaceResolver(&resolver);
    locations.SetPlaceHandle(entities.Expr(0), 7);
    locations.SetPlaceHandle(entities.Expr(1), 8);
    ASSERT_NE(locations.GetPlace(entities.Expr(0)), nullptr);
    locations.SetPlaceResolver(nullptr);

    EXPECT_EQ(locations.GetPlace(entities.Expr(0))->focus->line, 7u);
    EXPECT_FALSE(locations.HasPlace(entities.Expr(1)));
    EXPECT_EQ(locations.GetPlace(entities.Expr(1)), nullptr);
    // An entity whose handle was dropped may be placed again.
    const Location* at = locations.MakeLocation("/src/b.cpp", 2, 3);
    locations.SetPlace(entities.Expr(1), SourcePlace{at, at, at});
    EXPECT_EQ(locations.GetPlace(entities.Expr(1))->focus, at);
}

// Nine resolutions: eight expressions and one symbol. Expr(5) was already resolved before
// ResolvePlaces, and it is not asked for again.
TEST_F(LazyPlacesTest, ResolvingAllKeepsEveryPlacePastTheResolver) {
    locations.SetPlaceResolver(&resolver);
    for (int i = 0; i < 8; ++i) {
        locations.SetPlaceHandle(entities.Expr(i), 100 + i);
    }
    locations.SetPlaceHandle(entities.Sym(3), 200);
    ASSERT_NE(locations.GetPlace(entities.Expr(5)), nullptr);
    locations.ResolvePlaces();
    locations.SetPlaceResolver(nullptr);

    EXPECT_EQ(resolver.resolved.size(), 9u);  // each once
    for (int i = 0; i < 8; ++i) {
        const SourcePlace* place = locations.GetPlace(entities.Expr(i));
        ASSERT_NE(place, nullptr) << i;
        EXPECT_EQ(place->focus->line, 100u + i);
    }
    EXPECT_EQ(locations.GetPlace(entities.Sym(3))->focus->line, 200u);
}

// Handle 0 resolves to an empty place. Both reads give null, yet the resolver is asked once, so
// "no place" is remembered as well.
TEST_F(LazyPlacesTest, AHandleWithoutPlaceIsAskedOnceAndGivesNone) {
    locations.SetPlaceResolver(&resolver);
    locations.SetPlaceHandle(entities.Expr(0), 0);
    EXPECT_EQ(locations.GetPlace(entities.Expr(0)), nullptr);
    EXPECT_EQ(locations.GetPlace(entities.Expr(0)), nullptr);
    EXPECT_FALSE(locations.HasPlace(entities.Expr(0)));
    EXPECT_EQ(resolver.resolved.size(), 1u);
}

// While the adopted resolver is set, Expr(0) is read and Expr(1)'s handle 6 is still pending.
// Replacing the resolver works out the pending handle with the old one and then destroys it, so
// the new resolver's log stays empty.
TEST_F(LazyPlacesTest, AnAdoptedResolverLivesUntilAnotherIsSetOrTheManagerGoes) {
    bool gone = false;
    auto owned = std::make_unique<LineResolver>(locations, &gone);
    const LineResolver& adopted = *owned;
    locations.AdoptPlaceResolver(std::move(owned));
    locations.SetPlaceHandle(entities.Expr(0), 5);
    locations.SetPlaceHandle(entities.Expr(1), 6);
    EXPECT_EQ(locations.GetPlace(entities.Expr(0))->focus->line, 5u);
    EXPECT_EQ(adopted.resolved.size(), 1u);

    // Its handles mean nothing to another resolver: worked out before it goes.
    locations.SetPlaceResolver(&resolver);
    EXPECT_TRUE(gone);
    EXPECT_EQ(locations.GetPlace(entities.Expr(1))->focus->line, 6u);
    EXPECT_TRUE(resolver.resolved.empty());

    bool goneWithManager = false;
    auto other = Utility::RefPtr<LocationManager>::Adopt(CreateLocationManager());
    other->AdoptPlaceResolver(std::make_unique<LineResolver>(*other, &goneWithManager));
    other->SetPlaceHandle(entities.Expr(2), 9);
    // Dropping this reference ends the manager and, with it, the adopted resolver, even though
    // Expr(2)'s handle was never worked out.
    other.reset();
    EXPECT_TRUE(goneWithManager);
}

}  // namespace
}  // namespace Qor::IR
