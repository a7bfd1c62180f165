#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Qor::Utility {

// Objects of one type, made one after another in large blocks and destroyed
// together (in creation order) when the arena is cleared or dies. Objects
// never move: pointers stay valid for the arena's life. Neighbours in creation
// order are neighbours in memory, and there is one heap block per
// `kBlockBytes` rather than one per object. Not thread-safe.
template <typename T, std::size_t kBlockBytes = 64 * 1024>
class ObjectArena {
public:
    ObjectArena() = default;
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;
    ~ObjectArena() { clear(); }

    template <typename... Args>
    T* emplace(Args&&... args) {
        if (blocks_.empty() || used_ == kPerBlock) {
            blocks_.push_back(Block(static_cast<T*>(
                ::operator new(kPerBlock * sizeof(T), std::align_val_t(alignof(T))))));
            used_ = 0;
        }
        T* made =
            ::new (static_cast<void*>(blocks_.back().get() + used_)) T(std::forward<Args>(args)...);
        ++used_;
        ++size_;
        return made;
    }

    std::size_t size() const { return size_; }

    // Destroys every object, oldest first, and frees the blocks.
    void clear() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t count = b + 1 == blocks_.size() ? used_ : kPerBlock;
            T* block = blocks_[b].get();
            for (std::size_t i = 0; i < count; ++i) {
                block[i].~T();
            }
        }
        blocks_.clear();
        used_ = 0;
        size_ = 0;
    }

private:
    static constexpr std::size_t kPerBlock = sizeof(T) >= kBlockBytes ? 1 : kBlockBytes / sizeof(T);

    struct Free {
        void operator()(T* block) const {
            ::operator delete(static_cast<void*>(block), std::align_val_t(alignof(T)));
        }
    };
    using Block = std::unique_ptr<T, Free>;

    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // objects made in the last block
    std::size_t size_ = 0;
};

}  // namespace Qor::Utility
