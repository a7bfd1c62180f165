// The const profile: a suggestion is made only where adding `const` compiles
// and keeps the function's meaning. Each reported form stands beside the
// clean form that differs in the one thing that forbids `const`.
// The layout is the point of this file: one case per line, beside its marker.
// clang-format off
#include <unistd.h>

#include <memory>
#include <vector>

#define _In_ __attribute__((annotate("_In_")))

namespace escapes {

struct Node {
    int value;
    Node* next;
};
struct Box {
    int* p;
};

int ReadsOnly(int* p) { return *p; }  // expect: 26400
int& BindsAReference(int* p) {
    int& r = *p;
    return r;
}
const int& BindsAConstReference(int* p) {  // expect: 26400
    const int& r = *p;
    return r;
}
int& ReturnsAReference(int* p) { return *p; }
const int& ReturnsAConstReference(int* p) { return *p; }  // expect: 26400
int* Chooses(bool c, int* a, int* b) { return c ? a : b; }
const int* ChoosesConst(bool c, int* a, int* b) { return c ? a : b; }  // expect: 26400 26400
int* Advances(int* p, int n) { return p + n; }
const int* AdvancesConst(int* p, int n) { return p + n; }  // expect: 26400
int* MemberAddress(Node* n) { return &n->value; }
int MemberValue(Node* n) { return n->value; }  // expect: 26400
Box Boxes(int* p) { return Box{p}; }
int Unboxed(int* p) { return Box{nullptr}.p == p ? 1 : 0; }  // expect: 26400
void CapturesByCopy(int* p) {
    auto f = [p] { *p = 1; };
    f();
}
void CapturesByReference(int* p) {
    auto f = [&p] { *p = 1; };
    f();
}
void CapturesAValue(int* p) {  // expect: 26400
    auto f = [v = *p] { return v; };
    f();
}
void CallsBack(void (*callback)(int*), int* p) { callback(p); }
void CallsBackConst(void (*callback)(const int*), int* p) { callback(p); }  // expect: 26400

class Storage {
public:
    template <class T>
    T* As() {
        return reinterpret_cast<T*>(&bytes_);
    }
    template <class T>
    const T* View() {  // expect: 26404
        return reinterpret_cast<const T*>(&bytes_);
    }
    Storage& Self() { return *this; }
    const Storage& ConstSelf() { return *this; }  // expect: 26404
    int& Bytes() { return bytes_; }
    int BytesValue() { return bytes_; }  // expect: 26404

private:
    int bytes_ = 0;
};

int UseStorage(Storage& s) {
    return *s.As<int>() + *s.View<int>();
}

}  // namespace escapes

namespace overloads {

class Table {
public:
    int* Begin() { return cells_; }
    const int* Begin() const { return cells_; }
    int Size() { return size_; }
    int Size() const { return size_; }
    int Count() { return size_; }  // expect: 26404

private:
    int cells_[4] = {};
    int size_ = 0;
};

int Print(int* p) { return *p; }
int Print(const int* p);
int Show(int* p) { return *p; }  // expect: 26400

// Const would leave calls on non-const objects ambiguous between the two.
class Tree {
public:
    bool Remove(int& key) { return key == size_; }
    template <class Key>
    bool Remove(const Key& key) {
        size_ = key;
        return true;
    }
    bool Contains(int& key) { return key == size_; }  // expect: 26404

private:
    int size_ = 0;
};

bool Prune(Tree& tree, int key) {
    return tree.Remove(key) && tree.Remove(1L);
}

// A pointer to const would rank below the other overload's parameter.
int Pick(int* p, long) { return *p; }
int Pick(const int* p, int);
int Single(int* p, long) { return *p; }  // expect: 26400

}  // namespace overloads

namespace virtuals {

class Shape {
public:
    virtual ~Shape() = default;
    virtual int Sides() { return sides_; }
    int Corners() { return sides_; }  // expect: 26404
    virtual int Area(int* scale) { return *scale; }
    int Perimeter(int* scale) { return *scale * sides_; }  // expect: 26400 26404

protected:
    int sides_ = 0;
};

class Square : public Shape {
public:
    int Sides() override { return sides_; }
    int Area(int* scale) override { return *scale * *scale; }
};

}  // namespace virtuals

namespace reads {

void Takes(const int& value);
void TakesPointerByConstReference(int* const& pointer);

void Adds(int* p, int& total) { total += *p; }  // expect: 26400
void Increments(int* p) { *p += 1; }
void PassesAConstReference(int* p) { Takes(*p); }  // expect: 26400
void PassesAnInputOn(_In_ int* p) { Takes(*p); }  // expect: 26401
void PassesThePointerByReference(int* p) { TakesPointerByConstReference(p); }

}  // namespace reads

namespace members {

class Counter {
public:
    int Hits() const { return hits_++; }
    void Touch() { ++hits_; }  // expect: 26404
    void Reset() { value_ = 0; }
    bool HasNext() {  // expect: 26404
        Counter* next = next_;
        return next != nullptr;
    }
    int NextValue() { return next_->value_; }  // expect: 26404

private:
    mutable int hits_ = 0;
    int value_ = 0;
    Counter* next_ = nullptr;
};

}  // namespace members

namespace logical {

class Impl {
public:
    void Set(int value) { value_ = value; }
    int Get() const { return value_; }

private:
    int value_ = 0;
};

// Constness is shallow: each of these would compile as const, but changes
// state the object owns through a pointer member.
class Facade {
public:
    void Set(int value) { impl_->Set(value); }
    void SetShared(int value) { shared_->Set(value); }
    void SetRaw(int value) { raw_->Set(value); }
    void Write(int value) { *slot_ = value; }
    void WriteThroughACopy(int value) {
        int* slot = slot_;
        *slot = value;
    }
    int* Slot() { return slot_; }
    int Get() { return impl_->Get(); }  // expect: 26404
    int GetRaw() { return raw_->Get(); }  // expect: 26404
    const int* ConstSlot() { return slot_; }  // expect: 26404

private:
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Impl> shared_;
    Impl* raw_ = nullptr;
    int* slot_ = nullptr;
};

class Text {
public:
    void Assign(const char* text) { text_ = text; }
    const char* Normalised() {
        normal_ = true;
        return text_;
    }

private:
    const char* text_ = nullptr;
    bool normal_ = false;
};

// A mutable member that the const member functions fill is a cache: filling or
// dropping it elsewhere leaves the observable state alone. Writing one in any
// other way changes the state.
class Cached {
public:
    int Size() const {
        if (!valid_) {
            size_ = 4;
            valid_ = true;
        }
        return size_;
    }
    const char* Name() const { return name_.Normalised(); }
    void Invalidate() { valid_ = false; }  // expect: 26404
    void Normalise() { name_.Normalised(); }  // expect: 26404
    void SetSize(int size) { size_ = size; }
    void SetName(const char* name) { name_.Assign(name); }
    void Count() { ++uses_; }

private:
    mutable bool valid_ = false;
    mutable int size_ = 0;
    mutable int uses_ = 0;
    mutable Text name_;
};

// Handles of a C interface: the parameter's pointee only holds the pointer to
// the object that changes.
struct Handle {
    Impl* rep;
    std::unique_ptr<Impl> owned;
    int* slot;
};

void HandleSet(Handle* handle, int value) { handle->rep->Set(value); }
void HandleSetOwned(Handle* handle, int value) { handle->owned->Set(value); }
void HandleWrite(Handle* handle, int value) { *handle->slot = value; }
void HandleWriteThroughACopy(Handle* handle, int value) {
    Impl* rep = handle->rep;
    rep->Set(value);
}
int HandleGet(Handle* handle) { return handle->rep->Get(); }  // expect: 26400
int HandleRead(Handle* handle) { return *handle->slot; }  // expect: 26400

struct Settings {
    Impl* target;
};
void Configure(Settings* settings, Handle* handle) { settings->target = handle->rep; }
void Peek(Handle* handle) {  // expect: 26400
    Impl* rep = handle->rep;
    (void)rep;
}

// Handing out write access to owned state changes it as much as writing it:
// to a function, to a constructor, into an aggregate or a non-local pointer.
struct Stream {
    Stream& Put(int value);
    int Size() const;
};
Stream& operator<<(Stream& stream, int value);
void Use(Impl* impl);
void Look(const Impl* impl);
struct Link {
    Link* prev;
    Link* next;
    int value;
};

class Holder {
public:
    void Emit(int value) { out_ << value; }
    void EmitByMember(int value) { out_.Put(value); }
    int Emitted() { return out_.Size(); }  // expect: 26404
    void Give() { Use(rep_); }
    void Show() { Look(rep_); }  // expect: 26404
    void Store(Settings* settings) { settings->target = rep_; }
    Handle Wrap() { return Handle{rep_, nullptr, nullptr}; }
    void Cleanup() { (*cleanup_)(argument_); }
    // A link of a class the object holds may lead to the object's own node.
    void Unlink(const Link* link) {
        if (link != &head_) {
            link->prev->next = link->next;
        }
    }
    int Following(const Link* link) {  // expect: 26404
        return link != &head_ ? link->next->value : 0;
    }

private:
    Stream& out_;
    Impl* rep_ = nullptr;
    void (*cleanup_)(void*) = nullptr;
    void* argument_ = nullptr;
    Link head_{};
};

}  // namespace logical

namespace specialisations {

class Converter {
public:
    template <class T>
    T Get() {
        return static_cast<T>(value_);
    }
    template <class T>
    T Peek() {  // expect: 26404
        return static_cast<T>(value_);
    }

private:
    int value_ = 0;
};

template <>
inline long Converter::Get<long>() {
    return value_;
}

long UseConverter(Converter& c) {
    return c.Get<int>() + c.Get<long>() + c.Peek<int>();
}

}  // namespace specialisations

namespace uninstantiated {

// Nothing instantiates this: what the dependent calls do to the member is not
// known, so the member function is not suggested.
template <class T>
class Registry {
public:
    Registry() : items_{} {}
    void Register(unsigned at, T value) {
        if (at > items_.size()) {
            items_.resize(at);
        }
        items_[at - 1] = value;
    }

private:
    std::vector<T> items_;
};

}  // namespace uninstantiated

namespace configurations {

// Code under a preprocessor conditional is compiled in some configuration
// only: what it does to a name it mentions there is not known here.
bool Compress(const char* input, int length, int* output) {
#if SENTREL_CORPUS_UNDEFINED
    *output = length;
    return input != nullptr;
#else
    (void)input;
    (void)output;
    return length > 0;
#endif
}
int Sum(int* a, int* b) {  // expect: 26400
#ifdef SENTREL_CORPUS_UNDEFINED
    *b = 0;
#endif
    return *a + *b;
}

void Log();

class Checked {
public:
    int Get() {
#ifndef SENTREL_CORPUS_UNDEFINED
        checks_ = 0;
#endif
        return value_;
    }
    int Value() {  // expect: 26404
#if SENTREL_CORPUS_UNDEFINED
        Log();
#endif
        return value_;
    }

private:
    int value_ = 0;
    int checks_ = 0;
};

}  // namespace configurations

namespace descriptors {

// A file descriptor held in the object stands for the file it owns.
class File {
public:
    long Append(const char* data) { return write(fd_, data, 1); }
    long ReadAt(char* data, long offset) { return pread(fd_, data, 1, offset); }  // expect: 26404

private:
    int fd_ = -1;
};

}  // namespace descriptors
