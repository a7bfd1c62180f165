// Constructors that set members through member functions of their own class:
// a non-virtual helper defined in the unit that sets a member on every path
// of its own (also through helpers it calls, to a depth of three).
bool flag();

class VersionEdit {
public:
    VersionEdit() { Clear(); }  // ok: Clear sets every member
    void Clear() {
        log_number_ = 0;
        has_log_number_ = false;
        name_ = nullptr;
    }

private:
    long log_number_;
    bool has_log_number_;
    const char* name_;
};

struct Iterator {
    Iterator() { Set(nullptr); }  // ok
    explicit Iterator(int* p) {
        if (p != nullptr) {
            Set(p);  // only on one path
        }
    }
    void Set(int* p) { node_ = p; }
    int* node_;  // expect: 26495@10
};

struct Partial {
    Partial() { Reset(); }
    void Reset() {
        a = 0;
        if (flag()) {
            b = 0;  // b only on one path of the helper
        }
    }
    int a;
    int b;  // expect: 26495@9
};

struct Chain {
    Chain() { First(); }
    void First() {
        a = 1;
        Second();
    }
    void Second() {
        this->b = 2;
        Third();
    }
    void Third() {
        c = 3;
        Fourth();
    }
    void Fourth() { d = 4; }  // too deep to be credited
    int a;
    int b;
    int c;
    int d;  // expect: 26495@9
};

struct Recursive {
    Recursive() { Walk(3); }  // ok: v is set on every path, whatever the recursion does
    void Walk(int n) {
        if (n > 0) {
            Walk(n - 1);
        }
        v = n;
    }
    int v;
};

struct Virtual {
    Virtual() { Init(); }
    virtual ~Virtual() = default;
    virtual void Init() { a = 1; }  // virtual: not credited
    int a;  // expect: 26495@9
};

struct Elsewhere {
    Elsewhere() { Init(); }
    void Init();             // not defined in this unit
    int a;  // expect: 26495@9
};

struct OtherObject {
    OtherObject() { peer().Reset(); }
    OtherObject& peer();
    void Reset() { a = 0; }  // called on another object
    int a;  // expect: 26495@9
};
