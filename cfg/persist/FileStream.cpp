/*
 * Adapts a C FILE to the sequential stream interface with a manual reference count. The object
 * deletes itself, closing the file, when Release brings the count to 0. Read and Write map short
 * fread and fwrite results to HRESULTs, and GetRemainingSize uses fstat and ftell to give the
 * bytes left in a regular file.
 */
#include "cfg/persist/FileStream.h"

#include <sys/stat.h>

#include "utility/IOException.h"

namespace Qor::Utility {

namespace {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        throw IOException("Cannot open file : " + path);
    }
    return file;
}

}  // namespace

FileStream* FileStream::OpenForReading(const std::string& path) {
    return new FileStream(OpenFile(path, "rb"));
}

FileStream* FileStream::OpenForWriting(const std::string& path, bool append) {
    return new FileStream(OpenFile(path, append ? "ab" : "wb"));
}

FileStream::~FileStream() {
    std::fclose(file_);
}

HRESULT FileStream::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_FAIL;
    }
    if (iid == IID_IUnknown || iid == IID_ISequentialStream) {
        *object = static_cast<ISequentialStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t FileStream::AddRef() {
    return ++refCount_;
}

std::uint32_t FileStream::Release() {
    std::uint32_t left = --refCount_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT FileStream::Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) {
    std::size_t n = count == 0 ? 0 : std::fread(buffer, 1, count, file_);
    if (readOut != nullptr) {
        *readOut = static_cast<std::uint32_t>(n);
    }
    // A short count alone marks the end of file and still returns S_OK. Only a short count with
    // the error flag set is E_FAIL, which BinaryReader turns into End of file.
    if (n < count && std::ferror(file_)) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT FileStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* writtenOut) {
    std::size_t n = count == 0 ? 0 : std::fwrite(buffer, 1, count, file_);
    if (writtenOut != nullptr) {
        *writtenOut = static_cast<std::uint32_t>(n);
    }
    // Any short write is E_FAIL, with the partial count still reported.
    return n == count ? S_OK : E_FAIL;
}

HRESULT FileStream::Flush() {
    return std::fflush(file_) == 0 ? S_OK : E_FAIL;
}

bool FileStream::GetRemainingSize(std::uint64_t& remaining) const {
    struct stat info {};
    // Only regular files report a size. For pipes and devices, st_size does not give the bytes
    // left.
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    long position = std::ftell(file_);
    if (position < 0 ||
        static_cast<std::uint64_t>(position) > static_cast<std::uint64_t>(info.st_size)) {
        return false;
    }
    // Example: a 1000-byte file read up to offset 200 gives 800.
    remaining = static_cast<std::uint64_t>(info.st_size) - static_cast<std::uint64_t>(position);
    return true;
}

}  // namespace Qor::Utility
