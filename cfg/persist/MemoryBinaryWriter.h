#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfg/persist/BinaryWriter.h"

namespace Qor::Utility {

// A BinaryWriter into an owned, growing buffer.
class MemoryBinaryWriter : public BinaryWriter {
public:
    // Room for `initialCapacity` bytes to start with (128 when 0).
    explicit MemoryBinaryWriter(std::size_t initialCapacity = 0);

    // The bytes written so far (valid until the next write; never null).
    const std::uint8_t* GetData() const { return buffer_.data(); }
    std::size_t GetSize() const { return buffer_.size(); }
    std::vector<std::uint8_t> ToVector() const { return buffer_; }

private:
    // Made after the base, which keeps only its address until the first write.
    std::vector<std::uint8_t> buffer_;
};

}  // namespace Qor::Utility
