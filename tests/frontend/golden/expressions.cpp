// Expressions: literals, member access, operators, assignments, increments,
// subscripts on arrays and pointers, decay, casts, implicit conversions,
// reference binding, __func__, aggregates, ?: without calls.
struct Point {
    int x;
    int y;
};
struct Base {
    virtual ~Base();
};
struct Derived : Base {};
void take(const char*);
void bind(const int&);
void wide(const wchar_t*);

void literals() {
    int i = 42;
    char c = 'a';
    bool b = true;
    double d = 2.5;
    int* p = nullptr;
    take("text");
    wide(L"wide");
    take(__func__);
}

void operators(Point pt, Point* pp, int a[4], int* q, int n) {
    int arr[4] = {1, 2, 3, 4};
    n = pt.x + pp->y;
    n += -a[1] * ~n;
    n++;
    --n;
    arr[2] = arr[n];
    q[n] = !n;
    q = arr;
    n = n > 0 ? n : -n;
    Point copy = {1, 2};
}

void casts(Base* base, const int* cp, long l, double d) {
    Derived* a = static_cast<Derived*>(base);
    Derived* b = dynamic_cast<Derived*>(base);
    char* c = reinterpret_cast<char*>(base);
    int* e = const_cast<int*>(cp);
    int* f = (int*)cp;
    int g = static_cast<int>(d);
    int h = (int)l;
    long k = g;
    short s = g;
    float fl = d;
    Base* up = a;
    bind(g);
    bind(1);
}
