// A tour of language features, for the robustness test: every construct here
// must lower without a crash and into consistent graphs.
#include <atomic>
#include <compare>
#include <complex>
#include <coroutine>
#include <cstdarg>
#include <initializer_list>
#include <new>
#include <string>
#include <tuple>
#include <utility>

// The defaulted `<=>` is what lets `a < b` in features compile, through the synthesized
// comparison.
struct Point {
    int x = 0;
    int y = 0;
    auto operator<=>(const Point&) const = default;
};

union Value {
    int i;
    float f;
};

// The anonymous union's members are used directly as `w.number` and `w.text`. The constructor
// initialises `number`, the unnamed zero-width bit-field, and the 3-bit `flags`.
struct WithUnion {
    int kind;
    union {
        int number;
        const char* text;
    };
    unsigned flags : 3;
    unsigned : 0;
    WithUnion() : kind(0), number(0), flags(1) {}
};

// B and C inherit A virtually, so D holds a single A subobject. D::f calls B::f by qualified name,
// with no virtual dispatch, so D::f returns 3.
struct A {
    virtual ~A() = default;
    virtual int f() { return 1; }
};
struct B : virtual A {
    int f() override { return 2; }
};
struct C : virtual A {};
struct D : B, C {
    int f() override { return B::f() + 1; }
};

// This is a binary right fold with 0 as its init. `sum(1, 2, 3)` is `1 + (2 + (3 + 0))`, which is
// 6.
template <typename... Ts>
int sum(Ts... values) {
    return (values + ... + 0);
}

template <typename T>
concept Small = sizeof(T) <= 4;

// The concept admits only types of at most 4 bytes. `twice<short>(3)` takes the else branch and
// gives 6. `twice<char>('a')` takes the one-byte branch, where `v + v` is promoted to int and cast
// back.
template <Small T>
T twice(T v) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(v + v);
    } else {
        return v * 2;
    }
}

// The nested promise_type makes any function returning Generator a coroutine. `initial_suspend`
// returns suspend_always, so calling `counter(n)` suspends before the loop body runs.
struct Generator {
    struct promise_type {
        int current = 0;
        Generator get_return_object() { return Generator{}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int v) {
            current = v;
            return {};
        }
        void return_void() {}
        void unhandled_exception() {}
    };
};

Generator counter(int n) {
    for (int i = 0; i < n; ++i) {
        co_yield i;
    }
}

// `count` says how many int arguments follow. `varargs(2, 1, 2)` reads two of them and returns 3.
int varargs(int count, ...) {
    va_list list;
    va_start(list, count);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += va_arg(list, int);
    }
    va_end(list);
    return total;
}

struct Counter {
    int operator()(int k) const { return k + base; }
    int base = 1;
    int Method(int k) { return k * base; }
};

// This is a user-defined floating literal, so `1.5_km` evaluates to 1500.0.
long double operator""_km(long double v) { return v * 1000; }

int features(int n, int* p, D& d, const std::tuple<int, double>& t) {
    Point a{1, 2};
    Point b{.x = 3, .y = 4};
    bool less = a < b;
    auto [x, y] = a;
    auto [first, second] = t;
    int array[3] = {1, 2, 3};
    auto& [e0, e1, e2] = array;
    Value v{.i = 5};
    WithUnion w;
    w.text = "x";
    A* base = &d;
    D* back = dynamic_cast<D*>(base);
    int (Counter::*method)(int) = &Counter::Method;
    int Counter::*field = &Counter::base;
    Counter counter{};
    int viaPointer = (counter.*method)(2) + counter.*field;
    void* memory = ::operator new(sizeof(Point));
    Point* placed = new (memory) Point{5, 6};
    placed->~Point();
    ::operator delete(memory);
    Point* many = new Point[3]{{1, 1}, {2, 2}};
    delete[] many;
    std::atomic<int> atomicCount{0};
    atomicCount.fetch_add(1);
    __int128 wide = n;
    std::complex<double> z(1.0, 2.0);
    auto length = 1.5_km;
    thread_local int perThread = 0;
    static int calls = 0;
    ++calls;
    // This is a GNU statement expression whose value is its last expression, here `n * 2 + 1`.
    int total = ({
        int inner = n * 2;
        inner + 1;
    });
    // The init-capture copies `calls` when the lambda is created. Being generic, `lambda(2.5)`
    // instantiates its call operator for double, alongside the int use through `nested`.
    auto lambda = [=, this_count = calls](auto value) mutable { return value + this_count + n; };
    auto nested = [&] { return [&] { return lambda(n); }(); };
    total += nested() + lambda(2.5);
    for (int i = 0, j = 10; i < j; ++i, --j) {
        total += i * j;
    }
    // `0 ... 1` is a GNU case range. `n % 3` is negative for negative n, so -1 and -2 reach only
    // the default label.
    switch (int s = n % 3; s) {
        case 0 ... 1:
            total += 1;
            [[fallthrough]];
        default:
            total -= 1;
    }
    if (int q = *p; q > 0) {
        total += q;
    }
    try {
        total += varargs(2, 1, 2);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        total = -1;
    }
    total += sum(1, 2, 3) + twice<short>(3) + twice<char>('a');
    total += x + y + first + static_cast<int>(second) + e0 + e1 + e2 + v.i + w.kind + viaPointer;
    total += back != nullptr ? back->f() : 0;
    total += static_cast<int>(wide) + static_cast<int>(z.real()) + static_cast<int>(length);
    total += less ? perThread : atomicCount.load();
    std::string text = "ascii" + std::string(" more");
    const char8_t* utf8 = u8"\u00e9";
    // Adjacent wide literals concatenate into L"wider".
    const wchar_t* wideText = L"wide" L"er";
    const char32_t* utf32 = U"\U0001F600";
    total += static_cast<int>(text.size()) + static_cast<int>(wideText[0]) +
             static_cast<int>(utf32[0]) + static_cast<int>(utf8[0]);
    counter(n);
    return total;
}

// This is a constructor function-try-block. When a constructor's handler reaches its end, the
// language rethrows the exception, so the empty catch still lets the throw escape.
struct Guarded {
    Guarded(int v) try : value(v) {
        if (v < 0) {
            throw v;
        }
    } catch (...) {
    }
    int value;
};
