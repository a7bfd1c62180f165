// Findings name the code that raised them, at line and column: the operator
// of pointer arithmetic, the indexing, the decayed operand, the cast, the
// declared local or member. Code from macros, templates instantiated twice,
// default member initialisers and default arguments: one finding per place.
// The layout is the point of this file.
// clang-format off
#include <sys/mman.h>

#include <cstddef>

void take(int n, const int* p);
bool decide();

int MultiLineCall(int* p, int i) {
    int buf[4] = {};
    take(1,
         buf);  // expect: 26485@10
    if (decide() &&
        buf[i] > 0) {  // expect: 26482@9
        return 1;
    }
    int late;  // expect: 26494@9
    if (decide()) late = 1;
    return *p + late +
           p[1] + buf[4];  // expect: 26481@12 26483@19
}

int* Arithmetic(int* p) {
    ++p;        // expect: 26481@5
    p += 2;     // expect: 26481@7
    return p +  // expect: 26481@14
           1;
}

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    int value = 0;
};

long Casts(Base* base, const int* constant) {
    Derived* derived = static_cast<Derived*>(base);           // expect: 26491@24
    int* writable = const_cast<int*>(constant);               // expect: 26492@21
    int* c = (int*)constant;                                  // expect: 26493@14
    return reinterpret_cast<long>(derived) + *writable + *c;  // expect: 26490@12
}

// Several casts of one kind in one statement: each finding at its own cast,
// and none at a cast the rule lets pass (the upcast, the cast that keeps const).
void TakeBases(Base* first, Derived* second);
void Pick(int* first, int* second);
long SeveralCasts(Base* base, Derived* derived, const int* constant, int value) {
    TakeBases(static_cast<Base*>(derived), static_cast<Derived*>(base));  // expect: 26491@44
    Pick(const_cast<int*>(&value), const_cast<int*>(constant));  // expect: 26492@36
    Pick((int*)&value, (int*)constant);  // expect: 26493@24
    return reinterpret_cast<long>(base) + reinterpret_cast<long>(derived);  // expect: 26490@12 26490@43
}

#define FIRST(array) array[0]
#define NEXT(pointer) ((pointer) + 1)
#define AT_INDEX(array, i) (array)[(i)]
#define DECAY_OF(x) take(0, x)

#define NO_MAPPING ((void*)-1)

void Macros(int* p, int i, void* mapping) {
    int a[2] = {};
    take(FIRST(a), NEXT(p));  // expect: 26481@20
    take(AT_INDEX(a, i), p);  // expect: 26482@10
    DECAY_OF(a);              // expect: 26485@14
    // A cast a system header's macro spells is not the user's; one in a
    // user's macro is, at the macro's use.
    take(mapping == MAP_FAILED, p);
    take(mapping == NO_MAPPING, p);  // expect: 26493@21
}

template <typename T>
struct Stack {
    T* top_ = reinterpret_cast<T*>(&storage_);  // expect: 26490@15
    long storage_ = 0;
    Stack() = default;
    explicit Stack(int) {}
    T* Next() { return top_ + 1; }  // expect: 26481@29
};

void UseStacks() {
    Stack<int> a;
    Stack<double> b(1);
    Stack<int> c(2);
    a.Next();
    b.Next();
}

void Named(const char* name = reinterpret_cast<const char*>(&"x"));  // expect: 26490@31

const char kEmpty[] = "";
void Label(const char* text = kEmpty);  // expect: 26485@31

void UseDefaults() {
    Named();
    Named();
    Named("y");
    Label();
    Label();
}

struct Members {
    Members() {}
    explicit Members(int v) : set(v) {}
    int set = 0;
    int unset;  // expect: 26495@9
};
