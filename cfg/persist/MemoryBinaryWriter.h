#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfg/persist/BinaryWriter.h"

namespace Qor::Utility {

class MemoryStream;

// A BinaryWriter into an owned, growing MemoryStream.
class MemoryBinaryWriter : public BinaryWriter {
public:
    explicit MemoryBinaryWriter(std::size_t initialCapacity = 0);

    // The bytes written so far (valid until the next write).
    const std::uint8_t* GetData() const;
    std::size_t GetSize() const;
    std::vector<std::uint8_t> ToVector() const;
    MemoryStream* GetMemoryStream() const;
};

}  // namespace Qor::Utility
