#include "tools/sentrel/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool ReadWholeFile(const std::string& path, FileBytes& bytes) {
    bytes.clear();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // One byte more than the size asks for the end in the same read.
    std::size_t want = static_cast<std::size_t>(status.st_size) + 1;
    std::size_t have = 0;
    for (;;) {
        if (bytes.size() < have + want) {
            bytes.resize(have + want);
        }
        const ssize_t got = ::read(file.Get(), bytes.data() + have, want);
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
        want = 64 * 1024;  // the file grew: read on in pieces
    }
    bytes.resize(have);
    return true;
}

}  // namespace Qor::Sentrel
