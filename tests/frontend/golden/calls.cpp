// Calls: argument order, nested calls through temporaries, member calls with
// the object's address, operator calls, constructors and destructors, new and
// delete, calls that never return or never throw.
#include <cstdlib>

struct Text {
    Text(const char*);
    Text(const Text&);
    ~Text();
    int length() const;
    Text operator+(const Text&) const;
};
int f(int, int);
int g();
int quiet() noexcept;
[[noreturn]] void fail();
void consume(Text);

int nested() { return f(g(), quiet()); }

int members(Text& t, Text* p) {
    Text local("a");
    int n = t.length() + p->length();
    Text both = local + t;
    consume(both);
    return n;
}

void heap() {
    Text* t = new Text("b");
    int* numbers = new int[4];
    delete t;
    delete[] numbers;
}

int ending(int n) {
    if (n < 0) {
        fail();
    }
    if (n == 0) {
        std::exit(1);
    }
    return quiet();
}
