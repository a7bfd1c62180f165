#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cfg/persist/SequentialStream.h"

namespace Qor::Utility {

// Writes the integer and text encodings of stored data (see BinaryReader)
// straight to a sequential stream, without buffering. A failing or short
// write raises IOException "End of file".
class BinaryWriter {
public:
    // Writes to `stream` (a reference is taken).
    explicit BinaryWriter(ISequentialStream* stream);
    virtual ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void WriteBytes(const void* buffer, std::size_t count);
    void WriteByte(std::uint8_t value);
    void WriteFlag(bool value) { WriteByte(value ? 1 : 0); }
    // 7-bit groups, least significant first; one stream write per byte.
    void WriteVarint(std::uint64_t value);
    // Zigzag ((v << 1) XOR (v >> 63)), then WriteVarint.
    void WriteSigned(std::int64_t value);
    // WriteVarint(length), then the bytes.
    void WriteText(std::string_view text);
    // The word's bytes only.
    void WriteTag(std::string_view word);

    // Bytes written so far.
    std::uint64_t GetPosition() const { return position_; }

protected:
    ISequentialStream* GetStream() const { return stream_; }

private:
    ISequentialStream* stream_;
    std::uint64_t position_ = 0;
};

}  // namespace Qor::Utility
