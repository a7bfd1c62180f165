// Bounds profile: pointer arithmetic, dynamic and out-of-range indexing, and
// arrays that decay to pointers.
#include <cstddef>

namespace demo {

void Fill(int* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        *(values + i) = 0;  // 26481: pointer arithmetic
    }
}

int Sum(int index) {
    int table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int total = table[index];  // 26482: index is not a constant
    total += table[8];         // 26483: one past the end
    Fill(table, 8);            // 26485: the array decays to a pointer
    return total;
}

int Checked(int index) {
    int table[4] = {};
    return table[index];  // NOLINT(bounds.2): index checked by every caller
}

}  // namespace demo
