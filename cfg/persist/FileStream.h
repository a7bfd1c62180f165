#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cfg/persist/SequentialStream.h"

namespace Qor::Utility {

// A sequential stream over an open C file. Made by the two factories with a
// reference count of 1 (the caller's); the file is closed when the last
// reference is released.
class FileStream final : public ISequentialStream {
public:
    // Opens `path` for reading ("rb"). Raises IOException "Cannot open file : <path>".
    static FileStream* OpenForReading(const std::string& path);
    // Opens `path` for writing: "ab" when appending, otherwise "wb".
    // Raises IOException "Cannot open file : <path>".
    static FileStream* OpenForWriting(const std::string& path, bool append);

    HRESULT QueryInterface(const Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) override;
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* writtenOut) override;

    // Pushes buffered output to the file; E_FAIL when the file reports an error.
    HRESULT Flush();
    // Bytes between the current position and the end of a regular file; false
    // when the file is not a regular file or its size cannot be found.
    bool GetRemainingSize(std::uint64_t& remaining) const;

private:
    explicit FileStream(std::FILE* file) : file_(file) {}
    ~FileStream() override;

    std::uint32_t refCount_ = 1;
    std::FILE* file_;
};

}  // namespace Qor::Utility
