// Ordinary modern C++ that follows the profiles: no finding anywhere but
// where marked.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inventory {

enum class Kind { Tool, Part, Other };

struct Item {
    std::string name;
    Kind kind = Kind::Other;
    int count = 0;
    double price = 0.0;
};

// Owns its items in insertion order, and byName_ keeps a running count for each name. Copying is
// deleted. The destructor is virtual because MakeStore hands out an AuditedStore through a
// std::unique_ptr<Store>.
class Store {
public:
    explicit Store(std::string owner) : owner_(std::move(owner)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store() = default;

    // The slot is looked up before the move, while item.name still holds the name. Duplicate names
    // are kept as separate entries but summed in byName_: adding {"a", 2} and then {"a", 3} leaves
    // two items and byName_["a"] == 5.
    void Add(Item item) {
        auto& slot = byName_[item.name];
        slot += item.count;
        items_.push_back(std::move(item));
    }

    // Returns a copy of the first item with that name, so later duplicates are never found.
    std::optional<Item> Find(std::string_view name) const {
        auto found = std::find_if(items_.begin(), items_.end(),
                                  [&](const Item& item) { return item.name == name; });
        if (found == items_.end()) {
            return std::nullopt;
        }
        return *found;
    }

    // Sums price times count over every item, so an empty store gives 0.0.
    double Value() const {
        return std::accumulate(items_.begin(), items_.end(), 0.0,
                               [](double sum, const Item& item) {
                                   return sum + item.price * item.count;
                               });
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        names.reserve(items_.size());
        for (const auto& item : items_) {
            names.push_back(item.name);
        }
        // Sorted, with duplicate names kept.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Only Tool and Part items are counted, so Total(Kind::Other) is always 0.
    int Total(Kind kind) const {
        int total = 0;
        for (const Item& item : items_) {
            switch (item.kind) {
                case Kind::Tool:
                case Kind::Part:
                    if (item.kind == kind) {
                        total += item.count;
                    }
                    break;
                default:
                    break;
            }
        }
        return total;
    }

    const std::string& Owner() const { return owner_; }

protected:
    // Produces "name x" followed by the count, so a bolt with count 3 gives "bolt x3".
    virtual std::string Describe(const Item& item) const {
        std::ostringstream out;
        out << item.name << " x" << item.count;
        return out.str();
    }

private:
    std::string owner_;
    std::vector<Item> items_;
    std::map<std::string, int> byName_;
};

class AuditedStore final : public Store {
public:
    AuditedStore() : Store("audit") {}

    std::string Describe(const Item& item) const override {
        // Wraps the base text in brackets, so the same item gives "[bolt x3]".
        return "[" + Store::Describe(item) + "]";
    }

    // An empty span gives 0. For bytes {1, 2}, sum becomes 1 and then 1*31+2 = 33. The modulo
    // keeps every result below 65521.
    int Checksum(std::span<const std::uint8_t> bytes) const {
        int sum = 0;
        for (std::uint8_t b : bytes) {
            sum = (sum * 31 + b) % 65521;
        }
        return sum;
    }
};

std::unique_ptr<Store> MakeStore(bool audited) {
    if (audited) {
        return std::make_unique<AuditedStore>();
    }
    return std::make_unique<Store>("plain");
}

// Accepts only ASCII digits, with no sign. Empty text throws "empty", and any other character
// throws with the whole text as the message. For "42", value goes 4 and then 42.
int Parse(std::string_view text) {
    if (text.empty()) {
        throw std::invalid_argument("empty");
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw std::invalid_argument(std::string(text));
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// For {"1", "x"}: two arguments give a plain store. "1" becomes a Part with count 1, and "x"
// throws, so it is stored as Other under its error text. index ends at 1 and is capped at 3 to
// keep limits.at in range. The result is twice(1) + limits[1] + 1 + int(1.5) + 2 names = 8.
int Run(const std::vector<std::string>& arguments) {
    auto store = MakeStore(arguments.size() > 2);
    std::array<int, 4> limits{1, 2, 3, 4};
    int index = 0;
    for (const std::string& argument : arguments) {
        try {
            int value = Parse(argument);
            store->Add(Item{argument, Kind::Part, value, 1.5});
            index = std::min(index + 1, 3);
        } catch (const std::exception& error) {
            store->Add(Item{error.what(), Kind::Other, 0, 0.0});
        }
    }
    std::function<int(int)> twice = [](int v) { return v * 2; };
    const auto found = store->Find("1");
    int extra = found ? found->count : 0;
    return twice(store->Total(Kind::Part)) + limits.at(static_cast<std::size_t>(index)) + extra +
           static_cast<int>(store->Value()) + static_cast<int>(store->Names().size());
}

}  // namespace inventory
