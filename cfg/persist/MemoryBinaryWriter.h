#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfg/persist/BinaryWriter.h"

namespace Qor::Utility {

// A BinaryWriter into an owned, growing buffer.
class MemoryBinaryWriter : public BinaryWriter {
public:
    // Room for `initialCapacity` bytes to start with; without, the room is
    // made at the first write.
    explicit MemoryBinaryWriter(std::size_t initialCapacity = 0);

    // The bytes written so far (valid until the next write; never null).
    const std::uint8_t* GetData() const { return buffer_.empty() ? &kNoBytes : buffer_.data(); }
    std::size_t GetSize() const { return static_cast<std::size_t>(GetPosition()); }
    std::vector<std::uint8_t> ToVector() const {
        return {buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(GetSize())};
    }
    // Forgets the bytes written and keeps the room, for the next use.
    void Clear() { Rewind(); }

private:
    static constexpr std::uint8_t kNoBytes = 0;

    // Made after the base, which keeps only its address until the first write.
    std::vector<std::uint8_t> buffer_;
};

}  // namespace Qor::Utility
