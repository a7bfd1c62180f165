/*
 * Implements the directory as a list of registered entries plus a list of dependency pairs kept by
 * name and version, and derives the section order lazily. Every Add or AddDependency clears
 * ordered_. Every ordering query (GetFirst, GetCount, GetAt, GetVersionAt, GetIndex, CheckIds)
 * first calls Order, which rebuilds smlist_ (positions into entries_) and idMap_ (manager to
 * position). Find and Order both resolve names through FindEntry. RequestDeferredDependencies
 * walks the ordered managers during writing, and the destructor releases the reference Add took on
 * each entry.
 */
#include "cfg/storage/StorageManagerDirectory.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "cfg/storage/StorageManager.h"
#include "utility/Assert.h"

namespace Qor::IO {

namespace {

class C_StorageManagerDirectory final
    : public Utility::C_ReferenceCounted<StorageManagerDirectory> {
public:
    // Releases once per entry, matching the AddRef in Add, so a manager added twice is released
    // twice.
    ~C_StorageManagerDirectory() override {
        for (Entry& entry : entries_) {
            entry.manager->Release();
        }
    }

    // Returns the first match in registration order: with "cfg" added at version 2 and then at 1,
    // Find("cfg", 3) gives the version-2 entry and Find("cfg", 1) gives the version-1 entry.
    StorageManager* Find(std::string_view name, std::uint32_t version) override {
        std::size_t at = FindEntry(name, version);
        return at == kNone ? nullptr : entries_[at].manager;
    }

    void AddDependency(std::string_view fromName, std::uint32_t fromVersion,
                       std::string_view toName, std::uint32_t toVersion) override {
        // Names are copied and left unresolved until Order runs, so a dependency may name a
        // manager that is added later.
        dependencies_.push_back(
            {std::string(fromName), fromVersion, std::string(toName), toVersion});
        ordered_ = false;
    }

    void Add(StorageManager* sm) override {
        RUK_ASSERT(sm);
        Add(sm, sm->GetVersion());
    }

    void Add(StorageManager* sm, std::uint32_t version) override {
        RUK_ASSERT(sm);
        // Duplicates are not merged: each call adds a new entry and takes a new reference.
        sm->AddRef();
        entries_.push_back({std::string(sm->GetName()), version, sm});
        ordered_ = false;
    }

    bool GetFirst(std::string& name, std::uint32_t& version) override {
        // Checked before Order so that an empty directory answers false without building an order.
        if (entries_.empty()) {
            return false;
        }
        Order();
        const Entry& first = entries_[smlist_[0]];
        name = first.name;
        version = first.version;
        return true;
    }

    std::size_t GetCount() override {
        Order();
        return smlist_.size();
    }

    StorageManager* GetAt(std::size_t i) override {
        Order();
        RUK_ASSERT(i < smlist_.size());
        return entries_[smlist_[i]].manager;
    }

    std::uint32_t GetVersionAt(std::size_t i) override {
        Order();
        RUK_ASSERT(i < smlist_.size());
        return entries_[smlist_[i]].version;
    }

    // If one manager has several entries, idMap_ holds the last of their positions, because Order
    // writes them in ascending order.
    std::size_t GetIndex(const StorageManager* manager) override {
        Order();
        auto found = idMap_.find(manager);
        if (found == idMap_.end()) {
            RUK_FAIL("StorageManager not in this directory");
        }
        return found->second;
    }

    // Ids are positions in the dependency order. With three managers, {2, 0, 1} passes, {0, 0, 1}
    // fails as a repeat, {0, 1} fails as incomplete, and any id of 3 or more fails as out of
    // range.
    void CheckIds(std::span<const std::uint64_t> ids) override {
        Order();
        std::vector<bool> seen(smlist_.size(), false);
        for (std::uint64_t id : ids) {
            if (id >= smlist_.size() || seen[id]) {
                RUK_FAIL("Persisted Id invalid for this set of managers");
            }
            seen[id] = true;
        }
        if (std::find(seen.begin(), seen.end(), false) != seen.end()) {
            RUK_FAIL("Bad Id: Incomplete set of managers");
        }
    }

private:
    // The largest size_t, which can never be a valid index into entries_.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Entry {
        std::string name;
        std::uint32_t version;
        StorageManager* manager;
    };
    struct Dependency {
        std::string fromName;
        std::uint32_t fromVersion;
        std::string toName;
        std::uint32_t toVersion;
    };

    // Linear scan in registration order for the first entry with this name whose registered
    // version is not above the one asked for.
    std::size_t FindEntry(std::string_view name, std::uint32_t version) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].name == name && entries_[i].version <= version) {
                return i;
            }
        }
        return kNone;
    }

    // Rebuilds smlist_ in rounds: each round takes, in registration order,
    // every remaining manager whose dependencies were all taken before it.
    void Order() {
        if (ordered_) {
            return;
        }
        // needs[i] holds the entry indexes that entry i must come after.
        std::vector<std::set<std::size_t>> needs(entries_.size());
        for (const Dependency& d : dependencies_) {
            std::size_t from = FindEntry(d.fromName, d.fromVersion);
            std::size_t to = FindEntry(d.toName, d.toVersion);
            if (from == kNone || to == kNone) {
                continue;
            }
            // Compares manager pointers rather than indexes, so two entries for one manager linked
            // by a dependency also count as self-dependent.
            if (entries_[from].manager == entries_[to].manager) {
                RUK_FAIL("Self-dependency");
            }
            needs[from].insert(to);
        }
        std::vector<std::size_t> order;
        std::vector<bool> taken(entries_.size(), false);
        // Example: entries A, B, C where B needs C. Round one takes A and C, round two takes B,
        // giving the order A, C, B.
        while (order.size() < entries_.size()) {
            std::vector<std::size_t> round;
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (!taken[i] && std::all_of(needs[i].begin(), needs[i].end(),
                                             [&](std::size_t n) { return taken[n]; })) {
                    round.push_back(i);
                }
            }
            // An empty round means every remaining entry waits on another remaining entry, which
            // happens only with a cycle.
            if (round.empty()) {
                RUK_FAIL("Dependency order inconcsistent.");
            }
            // Entries are marked taken only after the round is collected, so an entry whose
            // dependency joins the same round waits for the next one.
            for (std::size_t i : round) {
                taken[i] = true;
                order.push_back(i);
            }
        }
        smlist_ = std::move(order);
        idMap_.clear();
        for (std::size_t i = 0; i < smlist_.size(); ++i) {
            idMap_[entries_[smlist_[i]].manager] = i;
        }
        ordered_ = true;
    }

    std::vector<Entry> entries_;
    std::vector<Dependency> dependencies_;
    std::vector<std::size_t> smlist_;
    std::unordered_map<const StorageManager*, std::size_t> idMap_;
    bool ordered_ = false;
};

}  // namespace

void RequestDeferredDependencies(StorageManagerDirectory& directory) {
    // Repeats whole passes until one pass in which no manager reported work.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < directory.GetCount(); ++i) {
            // RequestDeferred is evaluated before `|| more`, so every manager is still asked even
            // after an earlier one reported work.
            more = directory.GetAt(i)->RequestDeferred() || more;
        }
    }
}

StorageManagerDirectory* CreateStorageManagerDirectory() {
    return new C_StorageManagerDirectory();
}

}  // namespace Qor::IO
