// Declarations: a declaration comes after what its initialiser evaluates and
// is followed at once by the node that initialises it; trivial default
// construction initialises nothing; class locals are constructed.
struct Pod {
    int a;
    int b;
};
struct Counted {
    Counted();
    int n;
};
int f();

int locals() {
    int x = f();
    int y;
    Pod p;
    Pod q{};
    Counted c;
    int& r = x;
    const int& t = f();
    auto [first, second] = p;
    y = x + r + t + first;
    return y + c.n;
}
