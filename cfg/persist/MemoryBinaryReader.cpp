#include "cfg/persist/MemoryBinaryReader.h"

#include "cfg/persist/MemoryStream.h"

namespace Qor::Utility {

MemoryBinaryReader::MemoryBinaryReader(const void* data, std::size_t size)
    : BinaryReader(MemoryStream::CreateReadOnly(data, size), size) {
    GetStream()->Release();  // the base holds its own reference
}

}  // namespace Qor::Utility
