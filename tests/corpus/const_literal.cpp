// settings: ConstLogical=false
// The const profile with logical constness off: every member function that
// would compile as const is suggested, whatever it does through pointer
// members or to mutable ones, and so is every pointer parameter that only
// holds the pointer to what changes.
// The layout is the point of this file: one case per line, beside its marker.
// clang-format off
#include <memory>

namespace logical {

class Impl {
public:
    void Set(int value) { value_ = value; }

private:
    int value_ = 0;
};

class Facade {
public:
    void Set(int value) { impl_->Set(value); }  // expect: 26404
    void SetShared(int value) { shared_->Set(value); }  // expect: 26404
    void SetRaw(int value) { raw_->Set(value); }  // expect: 26404
    void Write(int value) { *slot_ = value; }  // expect: 26404
    void WriteThroughACopy(int value) {  // expect: 26404
        int* slot = slot_;
        *slot = value;
    }
    int* Slot() { return slot_; }  // expect: 26404
    void Reset() { slot_ = nullptr; }
    void SetCached(int value) { cached_ = value; }  // expect: 26404

private:
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Impl> shared_;
    Impl* raw_ = nullptr;
    int* slot_ = nullptr;
    mutable int cached_ = 0;
};

struct Handle {
    Impl* rep;
};

void HandleSet(Handle* handle, int value) { handle->rep->Set(value); }  // expect: 26400

struct Stream {
    Stream& Put(int value);
};
void Use(Impl* impl);
struct Link {
    Link* prev;
    Link* next;
};

class Holder {
public:
    void Emit(int value) { out_.Put(value); }  // expect: 26404
    void Give() { Use(rep_); }  // expect: 26404
    void Unlink(const Link* link) {  // expect: 26404
        if (link != &head_) {
            link->prev->next = link->next;
        }
    }

private:
    Stream& out_;
    Impl* rep_ = nullptr;
    Link head_{};
};

}  // namespace logical
