#include "cfg/persist/MemoryBinaryWriter.h"

#include "cfg/persist/MemoryStream.h"

namespace Qor::Utility {

MemoryBinaryWriter::MemoryBinaryWriter(std::size_t initialCapacity)
    : BinaryWriter(MemoryStream::Create(initialCapacity)) {
    GetStream()->Release();  // the base holds its own reference
}

MemoryStream* MemoryBinaryWriter::GetMemoryStream() const {
    return static_cast<MemoryStream*>(GetStream());
}

const std::uint8_t* MemoryBinaryWriter::GetData() const {
    return GetMemoryStream()->GetData();
}

std::size_t MemoryBinaryWriter::GetSize() const {
    return GetMemoryStream()->GetSize();
}

std::vector<std::uint8_t> MemoryBinaryWriter::ToVector() const {
    return std::vector<std::uint8_t>(GetData(), GetData() + GetSize());
}

}  // namespace Qor::Utility
