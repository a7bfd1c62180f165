// What is and is not an array-to-pointer decay: the address of a whole array
// keeps its bound in its type; a conditional or comma whose array value comes
// only from string literals is a string literal.
#include <cstddef>

void consume(int* values);
void rows(int (*row)[4], std::size_t count);
void whole(int (*all)[4]);
void text(const char* s);

struct Buffer {
    alignas(int) unsigned char storage_[16];
    int* first() { return reinterpret_cast<int*>(&storage_); }   // expect: 26490
    int* decayed() { return reinterpret_cast<int*>(storage_); }  // expect: 26490 26485
};

void whole_arrays(int (&a)[4], int (*&out)[4]) {
    int local[4] = {};
    whole(&local);        // ok: a pointer to the whole array
    out = &a;             // ok
    int(*p)[4] = &local;  // ok
    int grid[3][4] = {};
    rows(grid, 3);      // expect: 26485
    rows(&grid[1], 1);  // ok: the address of an element, itself an array
    whole(grid);        // expect: 26485
    consume(local);     // expect: 26485
    consume(*p);        // expect: 26485
}

void literal_choices(bool b, int n) {
    text(b ? "y" : "n");                  // ok: both arms are literals of one length
    text(b ? "yes" : "no");               // ok: arms of two lengths decay each on its own
    text((n, "x"));                       // ok
    text(b ? (n > 0 ? "a" : "b") : "c");  // ok
    char own[2] = {'y', 0};
    text(b ? own : "n");  // expect: 26485
}
