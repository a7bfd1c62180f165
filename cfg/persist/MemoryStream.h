#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cfg/persist/SequentialStream.h"

namespace Qor::Utility {

// A sequential stream over a byte buffer. Made by the factories with a
// reference count of 1 (the caller's). Reads start at the front and stop at
// the end of the data (never in spare capacity); writes go at the write
// position, which starts at 0.
//
// Writing past the capacity moves the data to an owned buffer whose capacity
// grows by repeated factors of 3/2 (integer arithmetic) until the data fits:
// an owned stream made with size 0 starts at 128 bytes, and a 1000-byte write
// into it grows 128, 192, 288, 432, 648, 972, 1458.
class MemoryStream final : public IMemoryStream {
public:
    static constexpr std::size_t kDefaultCapacity = 128;

    // An empty stream over an owned buffer of `capacity` bytes (128 when 0).
    static MemoryStream* Create(std::size_t capacity = 0);
    // A stream over the caller's buffer, which holds `size` bytes of data and
    // must outlive the stream (or until a write moves the data to an owned buffer).
    static MemoryStream* CreateOver(void* buffer, std::size_t size);
    // Like CreateOver, but writes fail (E_FAIL) and the data is never changed.
    static MemoryStream* CreateReadOnly(const void* data, std::size_t size);

    HRESULT QueryInterface(const Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) override;
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* writtenOut) override;

    const std::uint8_t* GetData() const override { return data_; }
    std::size_t GetSize() const override { return size_; }
    std::size_t GetCapacity() const override { return capacity_; }
    std::size_t GetReadPosition() const override { return readPosition_; }
    std::size_t GetWritePosition() const override { return writePosition_; }

private:
    MemoryStream() = default;
    ~MemoryStream() override = default;
    // Grows the owned buffer until `needed` bytes fit; false when that cannot be.
    bool Reserve(std::size_t needed);

    std::uint32_t refCount_ = 1;
    std::unique_ptr<std::uint8_t[]> owned_;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t readPosition_ = 0;
    std::size_t writePosition_ = 0;
    bool readOnly_ = false;
};

}  // namespace Qor::Utility
