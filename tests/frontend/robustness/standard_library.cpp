// Instantiates a broad part of the standard library, so that lowering the
// system headers' functions meets real template code.
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

struct Item {
    std::string name;
    int weight = 0;
    bool operator<(const Item& other) const { return weight < other.weight; }
};

// Touches containers, algorithms, smart pointers, std::function, regex and streams. Lowering this
// unit therefore instantiates a wide set of standard templates.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<Item> items;
    for (const std::string& argument : arguments) {
        // An item's weight is the length of its argument.
        items.push_back(Item{argument, static_cast<int>(argument.size())});
    }
    // Sorts by weight through operator<, then stable-sorts by name. Items with equal names keep
    // their weight order.
    std::sort(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.name < b.name; });
    std::map<std::string, int> counts;
    for (const Item& item : items) {
        // operator[] inserts 0 for a new key before the increment, so each count is the number of
        // items with that name.
        ++counts[item.name];
    }
    auto shared = std::make_shared<Item>(Item{"shared", 1});
    std::unique_ptr<Item> unique = std::make_unique<Item>();
    std::weak_ptr<Item> weak = shared;
    std::function<int(int)> square = [](int v) { return v * v; };
    std::regex pattern("[a-z]+([0-9]*)");
    std::smatch match;
    int total = square(argc);
    for (const auto& [name, count] : counts) {
        if (std::regex_match(name, match, pattern)) {
            // On a match, `match.size()` is 2: the whole match plus one capture group.
            total += count + static_cast<int>(match.size());
        }
    }
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const Item& item) { return item.weight > total; });
    std::transform(arguments.begin(), arguments.end(), arguments.begin(),
                   [](std::string s) { return s + "!"; });
    std::cout << total << " " << (found != items.end()) << " " << weak.use_count() << " "
              << unique->weight << std::endl;
    std::string joined;
    // Reverse iteration visits the keys in descending order. `substr(0, 3)` then takes at most
    // three characters, and fewer if the string is shorter.
    for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
        joined += it->first;
    }
    std::cerr << joined.substr(0, 3) << '\n';
    return total % 2;
}
