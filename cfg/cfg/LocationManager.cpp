#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "cfg/cfg/Location.h"

namespace Qor::IR {

namespace {

// Interned file names are compared by the address of their shared copy.
struct LocationKey {
    const char* file;
    std::size_t fileLength;
    std::uint64_t line;
    std::uint64_t column;
    bool operator==(const LocationKey&) const = default;
};

struct LocationKeyHash {
    std::size_t operator()(const LocationKey& k) const noexcept {
        std::size_t h = std::hash<const void*>{}(k.file);
        auto mix = [&h](std::uint64_t v) {
            h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        };
        mix(k.fileLength);
        mix(k.line);
        mix(k.column);
        return h;
    }
};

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
        std::string_view file = InternFileName(fileName);
        LocationKey key{file.data(), file.size(), line, column};
        auto found = index_.find(key);
        if (found != index_.end()) {
            return found->second;
        }
        const Location& made = locations_.emplace_back(Location{file, line, column});
        index_.emplace(key, &made);
        return &made;
    }

    std::string_view InternFileName(std::string_view fileName) override {
        auto found = files_.find(fileName);
        if (found == files_.end()) {
            found = files_.emplace(fileName).first;
        }
        // Set elements keep their address when the table grows.
        return *found;
    }

    std::size_t GetLocationCount() const override { return locations_.size(); }

    void SetPlace(const Expression* expression, const SourcePlace& place) override {
        Record(expressionPlaces_, expression, place);
    }
    void SetPlace(const Symbol* symbol, const SourcePlace& place) override {
        Record(symbolPlaces_, symbol, place);
    }
    const SourcePlace* GetPlace(const Expression* expression) const override {
        return Find(expressionPlaces_, expression);
    }
    const SourcePlace* GetPlace(const Symbol* symbol) const override {
        return Find(symbolPlaces_, symbol);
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
    template <typename Key>
    static void Record(std::unordered_map<const Key*, SourcePlace>& places, const Key* key,
                       const SourcePlace& place) {
        if (key != nullptr && place.focus != nullptr) {
            places.try_emplace(key, place);
        }
    }
    template <typename Key>
    static const SourcePlace* Find(const std::unordered_map<const Key*, SourcePlace>& places,
                                   const Key* key) {
        auto found = places.find(key);
        return found == places.end() ? nullptr : &found->second;
    }

    std::unordered_map<const Expression*, SourcePlace> expressionPlaces_;
    std::unordered_map<const Symbol*, SourcePlace> symbolPlaces_;
    std::unordered_map<const Symbol*, std::string_view> templateNames_;  // interned
    std::unordered_set<std::string, StringHash, std::equal_to<>> files_;
    std::deque<Location> locations_;
    std::unordered_map<LocationKey, const Location*, LocationKeyHash> index_;
};

}  // namespace

LocationManager* CreateLocationManager() {
    return new C_LocationManager();
}

}  // namespace Qor::IR
