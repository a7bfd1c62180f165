// Indexing arrays and pointers, pointer arithmetic.
// Markers: "expect: ID..." lists the findings on a line; "ok" marks a line
// that must stay free of findings. Lines without a marker must have none.
#include <cstddef>

int dynamic_index(int i) {
    int a[10] = {};
    a[i] = 1;  // expect: 26482
    a[0] = a[9];  // ok: constant indexes within bounds
    return a[i + 1];  // expect: 26482
}

int constant_out_of_range() {
    int a[10] = {};
    int b[4][2] = {};
    b[1][1] = 2;  // ok
    a[-1] = 3;  // expect: 26483
    return a[10];  // expect: 26483
}

int pointer_arithmetic(int* p, const int* q, int n) {
    int* r = p + 1;  // expect: 26481
    r++;  // expect: 26481
    --r;  // expect: 26481
    r += n;  // expect: 26481
    std::ptrdiff_t distance = r - p;  // ok: the difference of two pointers is an integer
    return p[n] + q[0] + static_cast<int>(distance);  // expect: 26481 26481
}

struct Grid {
    int cells[3];
    int at(int i) const { return cells[i]; }  // expect: 26482
    int first() const { return cells[0]; }  // ok
};
