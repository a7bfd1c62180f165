// Members a constructor leaves uninitialised, reported at the member; member
// initialisers, default member initialisers, delegating constructors and
// members of class type.
#include <string>
#include <vector>

struct Partial {
    Partial() : x(0) {}
    int x;
    int y;  // expect: 26495@9
};

struct Defaults {
    Defaults() {}  // ok: both have default member initialisers
    int x = 1;
    int* p = nullptr;
};

struct Assigned {
    Assigned(int v) {  // ok: assigns both in its body
        x = v;
        y = v;
    }
    int x;
    int y;
};

struct Branchy {
    Branchy(bool b) {
        if (b) {
            value = 1;
        }
    }
    int value;  // expect: 26495@9
};

struct Holder {
    Holder() : count(0) {}  // ok: the strings and vector construct themselves
    std::string name;
    std::vector<int> items;
    std::string label{"x"};
    int count;
};

struct Delegating {
    Delegating(int v) : a(v), b(v) {}  // ok
    Delegating() : Delegating(0) {}  // ok: the target constructor initialises both
    int a;
    int b;
};

struct Polymorphic {
    Polymorphic() : n(0) {}  // ok: the virtual-table pointer is no member to initialise
    virtual ~Polymorphic();
    int n;
};

struct Pointers {
    Pointers() {}
    int* first;          // expect: 26495@10
    const char* second;  // expect: 26495@17
};

struct Base {
    Base(int v) : v(v) {}  // ok
    int v;
};

struct Derived : Base {
    Derived() : Base(1), w(2) {}  // ok: base members belong to the base
    int w;
};
