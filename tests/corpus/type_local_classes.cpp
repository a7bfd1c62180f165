// Classes local to functions are told apart by their function (overloads and
// instantiations of a function template included), not only by their name.
int first() {
    struct Impl {
        Impl() : a(1) {}  // ok: its own member is set
        int a;
    };
    return Impl().a;
}

int second() {
    struct Impl {
        Impl() {}
        int b;  // expect: 26495@13
    };
    return Impl().b;
}

int overloaded(int) {
    struct Impl {
        Impl() : c(0) {}  // ok
        int c;
    };
    return Impl().c;
}

int overloaded(long) {
    struct Impl {
        Impl() : d(0) {}
        int d;
        int e;  // expect: 26495@13
    };
    return Impl().d;
}

template <typename T>
T instantiated() {
    struct Impl {
        Impl() : value() {}  // ok: in every instantiation
        T value;
    };
    return Impl().value;
}

int use_instantiations() {
    return instantiated<int>() + static_cast<int>(instantiated<double>());
}
