// Which functions are analysed: templates as instantiated, or as written when
// nothing instantiates them; lambdas' call operators; no implicit or defaulted
// special members.
template <typename T>
T twice(T v) {
    return v + v;
}
template <typename T>
T unused(T v) {
    return v;
}
template <typename T>
struct Holder {
    T get() const { return value; }
    T value;
};
struct Plain {
    Plain() = default;
    int n;
};

int run() {
    Holder<int> h{};
    Plain p;
    p.n = 1;
    auto add = [&p](int k) { return p.n + k; };
    return twice(3) + h.get() + add(2);
}
