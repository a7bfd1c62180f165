// Locals that are not initialised where they are declared; standard library
// types, class types with constructors and range-for variables are.
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Pod {
    int a;
    int b;
};
int compute();
bool decide();

int locals() {
    int set_later;  // ok: assigned right after
    set_later = 1;
    int maybe;  // expect: 26494
    if (decide()) {
        maybe = 2;
    }
    int direct = compute();  // ok
    Pod pod;  // expect: 26494
    Pod zeroed{};  // ok
    Pod braced = {1, 2};  // ok
    int array[3];  // ok: written through its element right after
    array[0] = 4;
    int compound;  // expect: 26494
    compound += 1;
    return set_later + maybe + direct + pod.a + zeroed.b + braced.a + array[0] + compound;
}

int library_types() {
    std::string text;  // ok: constructed
    std::vector<int> values(3);  // ok
    std::map<int, std::string> names;  // ok
    auto owner = std::make_unique<int>(5);  // ok
    int total = 0;  // ok
    for (int v : values) {  // ok
        total += v;
    }
    for (const auto& [key, name] : names) {  // ok
        total += key + static_cast<int>(name.size());
    }
    text = "x";
    return total + *owner + static_cast<int>(text.size());
}
