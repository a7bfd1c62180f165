#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "utility/ObjectArena.h"
#include "utility/OrdinalMap.h"

namespace Qor::IR {

namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

class C_LocationManager final : public Utility::C_ReferenceCounted<LocationManager> {
public:
    const Location* MakeLocation(std::string_view fileName, std::uint64_t line,
                                 std::uint64_t column) override {
        // Callers mostly pass the name they were given by the last interning.
        const std::string_view file =
            fileName.data() == lastFile_.data() && fileName.size() == lastFile_.size()
                ? lastFile_
                : InternFileName(fileName);
        if ((locations_.size() + 1) * 4 > index_.size() * 3) {
            GrowIndex();
        }
        // Interned file names are compared by the address of their shared copy.
        // The slots keep the hash, so a location is read only when it likely matches.
        const std::uint64_t hash = Hash(file, line, column);
        std::size_t i = SlotOf(hash);
        for (; index_[i].location != nullptr; i = (i + 1) & (index_.size() - 1)) {
            const IndexSlot& slot = index_[i];
            if (slot.hash == hash && slot.location->fileName.data() == file.data() &&
                slot.location->line == line && slot.location->column == column) {
                return slot.location;
            }
        }
        const std::size_t count = locations_.size();
        const std::uint32_t ordinal =
            count < Location::kNoOrdinal ? static_cast<std::uint32_t>(count) : Location::kNoOrdinal;
        const Location* made = locations_.emplace(Location{file, line, column, ordinal});
        index_[i] = IndexSlot{made, hash};
        return made;
    }

    std::string_view InternFileName(std::string_view fileName) override {
        auto found = files_.find(fileName);
        if (found == files_.end()) {
            found = files_.emplace(fileName).first;
        }
        // Set elements keep their address when the table grows.
        lastFile_ = *found;
        return lastFile_;
    }

    std::size_t GetLocationCount() const override { return locations_.size(); }

    void SetPlace(const Expression* expression, const SourcePlace& place) override {
        Record(expressionPlaces_, expression, place);
    }
    void SetPlace(const Symbol* symbol, const SourcePlace& place) override {
        Record(symbolPlaces_, symbol, place);
    }
    void SetPlaceHandle(const Expression* expression, std::uintptr_t handle) override {
        RecordHandle(expressionPlaces_, pendingExpressions_, expression, handle);
    }
    void SetPlaceHandle(const Symbol* symbol, std::uintptr_t handle) override {
        RecordHandle(symbolPlaces_, pendingSymbols_, symbol, handle);
    }
    bool HasPlace(const Expression* expression) const override {
        return Has(expressionPlaces_, expression);
    }
    bool HasPlace(const Symbol* symbol) const override { return Has(symbolPlaces_, symbol); }
    const SourcePlace* GetPlace(const Expression* expression) const override {
        return Find(expressionPlaces_, expression);
    }
    const SourcePlace* GetPlace(const Symbol* symbol) const override {
        return Find(symbolPlaces_, symbol);
    }

    void SetPlaceResolver(PlaceResolver* resolver) override {
        if (owned_ != nullptr && resolver != owned_.get()) {
            // Its handles mean nothing to any other resolver.
            ResolvePlaces();
            owned_.reset();
        }
        resolver_ = resolver;
    }
    void AdoptPlaceResolver(std::unique_ptr<PlaceResolver> resolver) override {
        SetPlaceResolver(resolver.get());
        owned_ = std::move(resolver);
    }
    void ResolvePlaces() override {
        for (const Expression* expression : pendingExpressions_) {
            Find(expressionPlaces_, expression);
        }
        for (const Symbol* symbol : pendingSymbols_) {
            Find(symbolPlaces_, symbol);
        }
        pendingExpressions_.clear();
        pendingSymbols_.clear();
    }

    void SetTemplateName(const Symbol* symbol, std::string_view name) override {
        if (symbol == nullptr) {
            return;
        }
        if (name.empty()) {
            templateNames_.erase(symbol);
        } else {
            templateNames_[symbol] = InternFileName(name);
        }
    }
    std::string_view GetTemplateName(const Symbol* symbol) const override {
        auto found = templateNames_.find(symbol);
        return found == templateNames_.end() ? std::string_view() : found->second;
    }

private:
    // A recorded place: worked out, or the resolver's handle of it.
    struct Entry {
        const SourcePlace* place = nullptr;  // null: pending
        std::uintptr_t handle = 0;
    };
    template <typename Key>
    using Places = Utility::OrdinalMap<Key, Entry>;

    template <typename Key>
    void Record(Places<Key>& places, const Key* key, const SourcePlace& place) {
        if (key != nullptr && place.focus != nullptr && !Has(places, key)) {
            places[key] = Entry{places_.emplace(place), 0};
        }
    }
    template <typename Key>
    void RecordHandle(Places<Key>& places, std::vector<const Key*>& pending, const Key* key,
                      std::uintptr_t handle) {
        // Without a resolver a handle could never be worked out.
        if (key != nullptr && resolver_ != nullptr &&
            places.TryEmplace(key, Entry{nullptr, handle})) {
            pending.push_back(key);
        }
    }
    template <typename Key>
    bool Has(const Places<Key>& places, const Key* key) const {
        // The table's empty slots have a null key.
        const Entry* found = key != nullptr ? places.Find(key) : nullptr;
        return found != nullptr && (found->place != nullptr || resolver_ != nullptr) &&
               found->place != &noPlace_;
    }
    // Works out a pending place when there is a resolver.
    template <typename Key>
    const SourcePlace* Find(Places<Key>& places, const Key* key) const {
        if (key == nullptr) {
            return nullptr;  // not an empty slot's entry
        }
        Entry* found = const_cast<Entry*>(places.Find(key));
        if (found == nullptr) {
            return nullptr;
        }
        if (found->place == nullptr && resolver_ != nullptr) {
            const SourcePlace place = resolver_->Resolve(found->handle);
            // A resolver's place has a focus; one without is kept as none.
            found->place = place.focus != nullptr ? places_.emplace(place) : &noPlace_;
        }
        return found->place == &noPlace_ ? nullptr : found->place;
    }

    static std::uint64_t Hash(std::string_view file, std::uint64_t line, std::uint64_t column) {
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(file.data()));
        h = (h ^ line) * 0x9E3779B97F4A7C15ull;
        h = (h ^ column) * 0x9E3779B97F4A7C15ull;
        return h;
    }
    std::size_t SlotOf(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> 32) & (index_.size() - 1);
    }

    void GrowIndex() {
        std::vector<IndexSlot> old = std::move(index_);
        index_.assign(old.empty() ? 64 : old.size() * 2, IndexSlot{});
        for (const IndexSlot& slot : old) {
            if (slot.location != nullptr) {
                std::size_t i = SlotOf(slot.hash);
                while (index_[i].location != nullptr) {
                    i = (i + 1) & (index_.size() - 1);
                }
                index_[i] = slot;
            }
        }
    }

    // Places and locations in creation order, freed with the manager. Places
    // are worked out from handles on first reading, hence mutable.
    mutable Utility::ObjectArena<SourcePlace> places_;
    mutable Places<Expression> expressionPlaces_;
    mutable Places<Symbol> symbolPlaces_;
    // Keys recorded as handles, for ResolvePlaces.
    std::vector<const Expression*> pendingExpressions_;
    std::vector<const Symbol*> pendingSymbols_;
    PlaceResolver* resolver_ = nullptr;
    std::unique_ptr<PlaceResolver> owned_;  // when resolver_ is the manager's own
    // Marks a handle the resolver found no place for.
    static constexpr SourcePlace noPlace_{};
    std::unordered_map<const Symbol*, std::string_view> templateNames_;  // interned
    std::unordered_set<std::string, StringHash, std::equal_to<>> files_;
    std::string_view lastFile_;  // the name last interned, in `files_`
    Utility::ObjectArena<Location> locations_;
    // Open addressing over the locations (power-of-two size, at most 3/4 full).
    struct IndexSlot {
        const Location* location = nullptr;
        std::uint64_t hash = 0;  // Hash of its file, line and column
    };
    std::vector<IndexSlot> index_;
};

}  // namespace

LocationManager* CreateLocationManager() {
    return new C_LocationManager();
}

}  // namespace Qor::IR
