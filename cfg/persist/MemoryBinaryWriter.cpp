#include "cfg/persist/MemoryBinaryWriter.h"

#include <algorithm>

namespace Qor::Utility {

namespace {

constexpr std::size_t kDefaultCapacity = 128;

}  // namespace

MemoryBinaryWriter::MemoryBinaryWriter(std::size_t initialCapacity) : BinaryWriter(&buffer_) {
    buffer_.reserve(std::max(initialCapacity, kDefaultCapacity));
}

}  // namespace Qor::Utility
