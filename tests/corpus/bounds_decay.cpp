// Array-to-pointer decay, and what is no decay: string literals, __func__,
// assert, references to arrays, taking an element's address.
#include <cassert>
#include <cstring>

void consume(int* values);
void read(const int* values, int count);
void text(const char* s);
void array_reference(int (&values)[4]);

void decays(int n) {
    int a[4] = {1, 2, 3, 4};
    consume(a);  // expect: 26485
    read(a, 4);  // expect: 26485
    int* p = a;  // expect: 26485
    consume(&a[0]);  // ok: the address of an element
    array_reference(a);  // ok: binding a reference is no decay
    text("literal");  // ok: string literals do not count
    text(__func__);  // ok
    assert(n > 0);  // ok: nothing from the system macro
    char buffer[8] = {};
    std::strcpy(buffer, "x");  // expect: 26485
    consume(p);
}

int range_for_over_array() {
    int values[3] = {1, 2, 3};
    int total = 0;
    for (int v : values) {  // ok: the loop machinery is the compiler's
        total += v;
    }
    for (const int& v : values) {  // ok
        total += v;
    }
    return total;
}
