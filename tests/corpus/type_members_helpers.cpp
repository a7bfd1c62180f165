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
    explicit Iterator(int* p) {   // expect: 26495
        if (p != nullptr) {
            Set(p);  // only on one path
        }
    }
    void Set(int* p) { node_ = p; }
    int* node_;
};

struct Partial {
    Partial() { Reset(); }  // expect: 26495
    void Reset() {
        a = 0;
        if (flag()) {
            b = 0;  // b only on one path of the helper
        }
    }
    int a;
    int b;
};

struct Chain {
    Chain() { First(); }  // expect: 26495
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
    int d;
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
    Virtual() { Init(); }  // expect: 26495
    virtual ~Virtual() = default;
    virtual void Init() { a = 1; }  // virtual: not credited
    int a;
};

struct Elsewhere {
    Elsewhere() { Init(); }  // expect: 26495
    void Init();             // not defined in this unit
    int a;
};

struct OtherObject {
    OtherObject() { peer().Reset(); }  // expect: 26495
    OtherObject& peer();
    void Reset() { a = 0; }  // called on another object
    int a;
};
