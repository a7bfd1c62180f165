// golden: locations
// Locations: each node's line and column; code from a macro is placed at the
// macro's use.
#include <cassert>
#define TWICE(x) ((x) + (x))

int place(int a) {
    int b = TWICE(a);
    assert(b > 0);
    return b;
}
