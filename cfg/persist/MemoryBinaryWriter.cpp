#include "cfg/persist/MemoryBinaryWriter.h"

namespace Qor::Utility {

// Hands buffer_'s address to the base, which only stores it, then sizes buffer_ to the starting
// room.
MemoryBinaryWriter::MemoryBinaryWriter(std::size_t initialCapacity) : BinaryWriter(&buffer_) {
    buffer_.resize(initialCapacity);
}

}  // namespace Qor::Utility
