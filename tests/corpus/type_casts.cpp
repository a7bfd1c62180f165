// Casts: reinterpret_cast, static_cast downcasts, const_cast removing const,
// C-style casts that would do one of these; numeric casts are conversions.
struct Base {
    virtual ~Base();
    int tag;
};
struct Derived : Base {
    int extra;
};
struct Other {
    int value;
};
void use(void* p);
void use_int(int n);

void casts(Base* base, Derived* derived, const int* constant, double d, long l) {
    char* bytes = reinterpret_cast<char*>(base);  // expect: 26490
    Derived* down = static_cast<Derived*>(base);  // expect: 26491
    Base* up = static_cast<Base*>(derived);  // ok: an upcast
    Derived* checked = dynamic_cast<Derived*>(base);  // ok
    int* writable = const_cast<int*>(constant);  // expect: 26492
    const int* readable = const_cast<const int*>(writable);  // ok: adds const
    int* c_style = (int*)constant;  // expect: 26493
    Derived* c_down = (Derived*)base;  // expect: 26493
    Base* c_up = (Base*)derived;  // ok
    Other* unrelated = (Other*)base;  // expect: 26493
    int whole = static_cast<int>(d);  // ok: a numeric conversion
    int narrow = (int)l;  // ok
    use_int(static_cast<int>(l));  // ok
    use(reinterpret_cast<void*>(bytes));  // expect: 26490
    const Base& ref = *base;
    const Derived& ref_down = static_cast<const Derived&>(ref);  // expect: 26491
    const Base& ref_up = static_cast<const Base&>(*derived);  // ok
    use_int(whole + narrow + down->extra + up->tag + checked->tag + c_up->tag + ref_down.extra +
            ref_up.tag + unrelated->value + *readable + *c_style + c_down->tag);
}
