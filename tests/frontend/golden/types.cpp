// golden: types
// Types: built-ins by target size, pointers, references, modifiers, aliases,
// arrays, classes with bases and fields, the virtual-table pointer, enums,
// function and member pointers, template instantiation names.
#include <cstddef>

typedef unsigned int Count;
using Name = const char*;

struct Base {
    int a;
};
struct Derived : Base {
    double b;
    Derived* next;
};
struct Shape {
    virtual ~Shape();
    int sides;
};
enum class Colour : unsigned char { Red, Green };
template <typename T>
struct Box {
    T value;
};

void builtins(bool b, char c, wchar_t w, char16_t u, short s, long l, long long ll,
              unsigned long ul, float f, double d, long double ld, std::size_t z) {}
void compound(int* p, const int* cp, int* const pc, volatile int& r, int&& rr, Count n, Name s,
              int (&array)[4], int matrix[][3], void (*callback)(int), int Base::*member,
              int (Base::*method)() const) {}
void records(Derived& d, Shape* shape, Colour colour, Box<int> box, Box<Box<char>>* nested) {}
