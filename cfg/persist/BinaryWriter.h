#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cfg/persist/SequentialStream.h"

namespace Qor::Utility {

// Writes the integer and text encodings of stored data (see BinaryReader)
// straight to a sequential stream, without buffering, or, for a writer that
// owns the bytes it writes (MemoryBinaryWriter), straight into its byte
// vector. A failing or short write, or memory that cannot be had, raises
// IOException "End of file".
class BinaryWriter {
public:
    // Writes to `stream` (a reference is taken).
    explicit BinaryWriter(ISequentialStream* stream);
    virtual ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void WriteBytes(const void* buffer, std::size_t count);
    void WriteByte(std::uint8_t value) {
        if (bytes_ != nullptr && position_ < bytes_->size()) {
            (*bytes_)[static_cast<std::size_t>(position_++)] = value;
            return;
        }
        WriteBytes(&value, 1);
    }
    void WriteFlag(bool value) { WriteByte(value ? 1 : 0); }
    // 7-bit groups, least significant first; one stream write per byte.
    void WriteVarint(std::uint64_t value) {
        if (bytes_ != nullptr && bytes_->size() - position_ >= kMaxVarintSize) {
            std::uint8_t* out = bytes_->data() + position_;
            std::size_t length = 0;
            for (; value >= 0x80; value >>= 7) {
                out[length++] = static_cast<std::uint8_t>(value | 0x80);
            }
            out[length++] = static_cast<std::uint8_t>(value);
            position_ += length;
            return;
        }
        WriteVarintSlowly(value);
    }
    // Zigzag ((v << 1) XOR (v >> 63)), then WriteVarint.
    void WriteSigned(std::int64_t value);
    // WriteVarint(length), then the bytes.
    void WriteText(std::string_view text);
    // The word's bytes only.
    void WriteTag(std::string_view word);

    // Bytes written so far.
    std::uint64_t GetPosition() const { return position_; }

protected:
    // The stream written to; null for a writer onto bytes.
    ISequentialStream* GetStream() const { return stream_; }
    // Writes into `bytes` (not owned; it must outlive the writer), which it
    // keeps as large as the room it made: the bytes written are the first
    // GetPosition() of them.
    explicit BinaryWriter(std::vector<std::uint8_t>* bytes);
    // A writer onto bytes starts over at the start of its room.
    void Rewind();

private:
    static constexpr std::size_t kMaxVarintSize = 10;

    void WriteVarintSlowly(std::uint64_t value);

    ISequentialStream* stream_ = nullptr;  // null when writing to bytes_
    std::vector<std::uint8_t>* bytes_ = nullptr;
    std::uint64_t position_ = 0;
};

}  // namespace Qor::Utility
