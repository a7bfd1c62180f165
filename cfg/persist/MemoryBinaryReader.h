#pragma once

#include <cstddef>

#include "cfg/persist/BinaryReader.h"

namespace Qor::Utility {

// A BinaryReader over bytes in memory. The bytes are not copied and must
// outlive the reader; they are never written.
class MemoryBinaryReader : public BinaryReader {
public:
    MemoryBinaryReader(const void* data, std::size_t size);
};

}  // namespace Qor::Utility
