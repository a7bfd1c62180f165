/*
 * Tests the storage manager directory. The directory orders registered managers in rounds so each
 * comes after those it depends on, finds managers by name and minimum version, and checks a stored
 * list of manager ids. The file also checks that StorageManagerLookup refuses missing managers.
 * NamedManager is a do-nothing manager that only reports a name and a version. The fixture keeps
 * each manager it makes in managers_, so it stays alive for the directory and the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfg/storage/StorageManagerDirectory.h"
#include "cfg/storage/StorageManagerLookup.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IO {
namespace {

using Utility::RefPtr;

// Every write and read hook does nothing. RequestDeferred returns false, so a write loop over it
// would end at once.
class NamedManager : public Utility::C_ReferenceCounted<StorageManager> {
public:
    NamedManager(std::string name, std::uint32_t version)
        : name_(std::move(name)), version_(version) {}
    std::string_view GetName() const override { return name_; }
    std::uint32_t GetVersion() const override { return version_; }
    void BeginWrite() override {}
    bool RequestDeferred() override { return false; }
    void WriteSection(Utility::BinaryWriter&) override {}
    void EndWrite() override {}
    void BeginRead() override {}
    void ReadSection(Utility::BinaryReader&) override {}
    void CompleteRead() override {}
    void EndRead() override {}

private:
    std::string name_;
    std::uint32_t version_;
};

// The assertion record is cleared before f runs, so the condition returned belongs to this call.
std::string InternalError(const std::function<void()>& f) {
    Utility::ClearLastAssertion();
    try {
        f();
    } catch (const Utility::RukException&) {
        return Utility::LastAssertion().condition;
    }
    return "<no RukException>";
}

class DirectoryTest : public ::testing::Test {
protected:
    StorageManager* Make(const char* name, std::uint32_t version = 1) {
        managers_.push_back(RefPtr<StorageManager>::Adopt(new NamedManager(name, version)));
        return managers_.back().get();
    }
    // The directory's order is read through GetCount and GetAt. Ordering errors surface in these
    // calls too, as OrderingErrors shows for GetCount.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < dir_->GetCount(); ++i) {
            names.emplace_back(dir_->GetAt(i)->GetName());
        }
        return names;
    }
    std::vector<RefPtr<StorageManager>> managers_;
    RefPtr<StorageManagerDirectory> dir_ =
        RefPtr<StorageManagerDirectory>::Adopt(CreateStorageManagerDirectory());
};

TEST_F(DirectoryTest, OrdersManagersInRoundsAfterWhatTheyDependOn) {
    std::string name;
    std::uint32_t version = 0;
    EXPECT_FALSE(dir_->GetFirst(name, version));
    for (const char* n : {"cfg", "expression", "type", "localsymbol", "globalsymbol"}) {
        dir_->Add(Make(n));
    }
    dir_->AddDependency("cfg", 1, "expression", 1);
    dir_->AddDependency("expression", 1, "localsymbol", 1);
    dir_->AddDependency("expression", 1, "type", 1);
    dir_->AddDependency("localsymbol", 1, "globalsymbol", 1);
    dir_->AddDependency("globalsymbol", 1, "type", 1);
    dir_->AddDependency("cfg", 1, "nosuchmanager", 1);  // ignored
    // Round by round: type depends on nothing, globalsymbol needs type, localsymbol needs
    // globalsymbol, expression needs localsymbol and type, and cfg needs expression.
    EXPECT_EQ(Order(), (std::vector<std::string>{"type", "globalsymbol", "localsymbol",
                                                 "expression", "cfg"}));
    EXPECT_TRUE(dir_->GetFirst(name, version));
    EXPECT_EQ(name, "type");
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(dir_->GetIndex(dir_->Find("cfg", 1)), 4u);
    // Index 5 lies past the five managers.
    EXPECT_EQ(InternalError([&] { dir_->GetAt(5); }), "i < smlist_.size()");
    StorageManager* stranger = Make("stranger");
    EXPECT_EQ(InternalError([&] { dir_->GetIndex(stranger); }),
              "StorageManager not in this directory");
    // Adding a manager re-orders.
    dir_->Add(stranger);
    EXPECT_EQ(dir_->GetCount(), 6u);
    EXPECT_EQ(dir_->GetIndex(stranger), 1u);  // the first round takes type and stranger
}

TEST_F(DirectoryTest, FindComparesVersions) {
    StorageManager* v3 = Make("type", 3);
    dir_->Add(v3);
    // Find matches when the requested version is at or above the registered one. Here 3 and 7 find
    // version 3, while 2 finds nothing.
    EXPECT_EQ(dir_->Find("type", 3), v3);
    EXPECT_EQ(dir_->Find("type", 7), v3);
    EXPECT_EQ(dir_->Find("type", 2), nullptr);
    EXPECT_EQ(dir_->Find("types", 3), nullptr);
    StorageManager* other = Make("other", 1);
    dir_->Add(other, 9);  // registered under another version than its own
    // Lookup uses the version given to Add, so 8 falls below 9 and misses.
    EXPECT_EQ(dir_->Find("other", 8), nullptr);
    EXPECT_EQ(dir_->Find("other", 9), other);
    EXPECT_EQ(dir_->GetVersionAt(dir_->GetIndex(other)), 9u);
    EXPECT_EQ(InternalError([&] { dir_->Add(nullptr); }), "sm");
}

TEST_F(DirectoryTest, OrderingErrors) {
    dir_->Add(Make("a"));
    dir_->Add(Make("b"));
    dir_->AddDependency("a", 1, "b", 1);
    dir_->AddDependency("b", 1, "a", 1);
    // The cycle a -> b -> a is not rejected by AddDependency. It is reported only when GetCount
    // forces the ordering.
    EXPECT_EQ(InternalError([&] { dir_->GetCount(); }), "Dependency order inconcsistent.");

    auto self = RefPtr<StorageManagerDirectory>::Adopt(CreateStorageManagerDirectory());
    self->Add(Make("a"));
    self->AddDependency("a", 1, "a", 1);
    EXPECT_EQ(InternalError([&] { self->GetCount(); }), "Self-dependency");
}

TEST_F(DirectoryTest, StoredIdsMustNameEachManagerOnce) {
    dir_->Add(Make("a"));
    dir_->Add(Make("b"));
    // A stored list must name each index from 0 to count - 1 exactly once. {1, 0} does. {0, 2}
    // names an index beyond two managers, {0, 0} repeats one, and {1} leaves one out.
    std::vector<std::uint64_t> good{1, 0}, unknown{0, 2}, twice{0, 0}, missing{1};
    EXPECT_NO_THROW(dir_->CheckIds(good));
    EXPECT_EQ(InternalError([&] { dir_->CheckIds(unknown); }),
              "Persisted Id invalid for this set of managers");
    EXPECT_EQ(InternalError([&] { dir_->CheckIds(twice); }),
              "Persisted Id invalid for this set of managers");
    EXPECT_EQ(InternalError([&] { dir_->CheckIds(missing); }),
              "Bad Id: Incomplete set of managers");
}

TEST(StorageManagerLookupTest, MissingManagersAreInternalErrors) {
    StorageManagerLookup lookup;
    EXPECT_EQ(InternalError([&] { lookup.GetTypeStorageManager(); }),
              "StorageManagerLookup must define type");
    EXPECT_EQ(InternalError([&] { lookup.GetSymbolStorageManager(IR::SymbolPartition::Local); }),
              "StorageManagerLookup must define symbol");
    // A manager of another kind of object is not a type storage manager.
    auto other = RefPtr<StorageManager>::Adopt(new NamedManager("x", 1));
    // Placing the manager into the field directly still fails, so the getter checks more than
    // whether the field is set.
    lookup.typeStorageManager_ = other.get();
    EXPECT_EQ(InternalError([&] { lookup.GetTypeStorageManager(); }),
              "StorageManagerLookup must define type");
}

}  // namespace
}  // namespace Qor::IO
