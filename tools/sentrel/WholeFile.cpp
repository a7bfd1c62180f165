#include "tools/sentrel/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Qor::Sentrel {

namespace {

// Closes the descriptor when leaving the scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::uint8_t* FileBytes::Reserve(std::size_t capacity) {
    if (capacity > capacity_) {
        capacity = std::max(capacity, 2 * capacity_);  // a file read in pieces: few copies
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        std::copy_n(data_.get(), size_, grown.get());
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get();
}

bool ReadWholeFile(const std::string& path, FileBytes& bytes) {
    bytes.clear();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // Room for one byte more than the size: the read that finds the end needs
    // no more room, so a file that keeps its size is neither copied nor grown.
    std::uint8_t* buffer = bytes.Reserve(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.capacity()) {
            buffer = bytes.Reserve(have + 64 * 1024);  // the file grew: read on in pieces
        }
        const ssize_t got = ::read(file.Get(), buffer + have, bytes.capacity() - have);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
        bytes.SetSize(have);
    }
    return true;
}

}  // namespace Qor::Sentrel
