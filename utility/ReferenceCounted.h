#pragma once

#include <cstdint>
#include <utility>

namespace Qor::Utility {

// Intrusive reference counting of managers and graphs. The count is a plain
// counter: objects are used on one thread.
class ReferenceCounted {
public:
    virtual std::uint32_t AddRef() = 0;
    // Drops one reference; destroys the object when the count reaches zero.
    // Returns the count left.
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~ReferenceCounted() = default;
};

// The one implementation: derive `class C_X : public C_ReferenceCounted<X>`.
// The count starts at 1 (the creator's reference).
template <typename Interface>
class C_ReferenceCounted : public Interface {
public:
    template <typename... Args>
    explicit C_ReferenceCounted(Args&&... args) : Interface(std::forward<Args>(args)...) {}

    std::uint32_t AddRef() override { return ++refCount_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refCount_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    std::uint32_t GetRefCount() const { return refCount_; }

protected:
    ~C_ReferenceCounted() override = default;

private:
    std::uint32_t refCount_ = 1;
};

// Owning handle over a reference-counted object. `Adopt` takes over the
// creator's reference; copying adds a reference.
template <typename T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    static RefPtr Adopt(T* p) noexcept {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    static RefPtr Share(T* p) noexcept {
        if (p != nullptr) {
            p->AddRef();
        }
        return Adopt(p);
    }
    RefPtr(const RefPtr& o) noexcept : p_(o.p_) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset() noexcept {
        if (p_ != nullptr) {
            std::exchange(p_, nullptr)->Release();
        }
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace Qor::Utility
