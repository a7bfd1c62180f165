// Templates that nothing instantiates are checked as written: what depends on
// a template parameter is known only at instantiation and gives no finding.
#include <cstddef>
#include <vector>

void fill(int& value);

template <typename T>
class Buffer {
public:
    explicit Buffer(T* mem) : mem_(mem) {}
    T& at(std::size_t i) { return mem_[i]; }  // expect: 26481
    T* next(T* p) { return p + 1; }           // expect: 26481
    T first() const { return *mem_; }         // ok
    int filled() const {
        int n;  // ok: filled right after
        fill(n);
        return n;
    }
    template <typename U>
    U* as() {
        return reinterpret_cast<U*>(mem_);  // expect: 26490
    }
    T* plain(const T* p) {
        return const_cast<T*>(p);  // ok: T may itself be const
    }
    T local() {
        T value;  // ok: its type may have a constructor
        int k;    // ok: any call resolved at instantiation may set it
        read(value, k);
        return value;
    }

private:
    T* mem_;
};

template <typename T, std::size_t N>
T pick(const T (&values)[N]) {
    T copy[N];
    copy[0] = values[N - 1];  // ok: the size is known at instantiation
    return copy[0];
}

template <typename T>
int total(const std::vector<T>& values) {
    int sum = 0;
    for (const auto& value : values) {
        sum += static_cast<int>(value);
    }
    int unset;  // expect: 26494
    return sum + unset;
}

template <typename T>
struct Used {
    T get(int i) { return p[i]; }  // expect: 26481
    T* p;
};

int use(Used<int>& used) {
    return used.get(1);
}
