#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Qor::Sentrel {

// A buffer of bytes read from a file. Unlike a vector, growing it leaves the
// new bytes untouched (they are about to be read into), and clearing it keeps
// its storage, so one buffer can serve a run of files.
class FileBytes {
public:
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    operator std::span<const std::uint8_t>() const { return {data_.get(), size_}; }

    // Room for at least `capacity` bytes, keeping the first size() bytes; the
    // bytes past size() are unspecified. Raises std::bad_alloc.
    std::uint8_t* Reserve(std::size_t capacity);
    // Takes the first `size` bytes (at most the room reserved) as the contents.
    void SetSize(std::size_t size) { size_ = size; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Replaces `bytes` with the contents of the regular file at `path`, read
// with one system call where the file allows (its size is taken first; a
// file that grows or shrinks meanwhile is read as far as it goes). False
// when the path names no regular file or it cannot be read (never there, or
// removed by another process meanwhile). `bytes` keeps its capacity, so one
// buffer can serve a run of files without a heap block each.
bool ReadWholeFile(const std::string& path, FileBytes& bytes);

}  // namespace Qor::Sentrel
