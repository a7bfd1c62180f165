// Members of kinds that initialise themselves or need no value: arrays of
// class type, union alternatives, objects of empty classes.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct Stats {
    Stats() : hits(0) {}
    int hits;
};
struct Plain {
    int value;
};

struct ArraysOfClasses {
    ArraysOfClasses() {}
    Stats stats_[4];      // ok: each element is constructed
    std::string names_[2];
    std::vector<int> lists_[3];
    Stats grid_[2][2];
    Plain plain_[2];  // the elements' constructor does nothing  // expect: 26495@11
};

union Reference {
    Reference(int i = 0) : index(i) {}     // ok: one alternative is active
    Reference(const char* n) : name(n) {}  // ok
    Reference(bool) {}
    int index;  // expect: 26495@9
    const char* name;  // expect: 26495@17
};

struct Tag {};
struct Empty : Tag {
    Tag inner;
    void f();
};
struct Stateless {
    template <typename T>
    T* allocate(std::size_t n) {
        return std::allocator<T>().allocate(n);
    }
};

struct HoldsEmpties {
    HoldsEmpties() : count(0) {}  // ok: nothing to initialise in the empty members
    Tag tag;
    Empty empty;
    Stateless allocator;
    std::tuple<> nothing;
    std::allocator<int> standard;
    int count;
};

struct WithTag {
    WithTag() {}
    Tag tag;
    int value;  // expect: 26495@9
};

int empty_locals() {
    Tag tag;               // ok
    Empty empty;           // ok
    std::tuple<> nothing;  // ok
    Plain plain;           // expect: 26494
    (void)tag;
    (void)empty;
    (void)nothing;
    return plain.value;
}
