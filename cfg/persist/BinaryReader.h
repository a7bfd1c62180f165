#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "cfg/persist/SequentialStream.h"

namespace Qor::Utility {

// Reads the integer and text encodings of stored data from a sequential
// stream, through a look-ahead buffer of BufferSize bytes (a reader over
// memory reads the memory in place instead).
//
// Encodings: varint = unsigned base-128 groups, least significant first, the
// high bit set on every byte but the last (at most ten bytes for 64 bits);
// signed = zigzag over varint; text = varint byte count then the bytes; tag =
// the bytes of a fixed word.
//
// Errors: a short read of required data or a failing stream raises
// IOException "End of file"; data that does not decode (a text shorter than
// its length, a varint beyond 64 bits, a count the stream cannot hold) raises
// IOException "Bad data". A tag mismatch and a request of BufferSize bytes or
// more are internal errors (RukException).
//
// Input is treated as untrusted: nothing is allocated from a count or length
// before the stream is known to hold that many bytes.
class BinaryReader {
public:
    static constexpr std::size_t BufferSize = 64;
    static constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();

    // Reads `stream` (a reference is taken). `streamSize` is the number of bytes
    // the stream holds from its current position, when known.
    explicit BinaryReader(ISequentialStream* stream, std::uint64_t streamSize = kUnknownSize);
    virtual ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // Delivers up to count bytes: first from the look-ahead buffer, then straight
    // from the stream. Returns the number delivered (smaller at the stream's end).
    std::size_t ReadBytes(void* buffer, std::size_t count);
    // Exactly count bytes, else "End of file".
    void ReadExact(void* buffer, std::size_t count);
    // A pointer to `request` contiguous buffered bytes (request < BufferSize),
    // valid until the next read. Fewer bytes left raises "End of file".
    const std::uint8_t* Request(std::size_t request);

    std::uint8_t ReadByte() {
        if (iptr_ != eptr_) {
            ++position_;
            return *iptr_++;
        }
        return *Request(1);
    }
    // A byte that must be 0 or 1 ("Bad data" otherwise).
    bool ReadFlag();
    std::uint64_t ReadVarint() {
        // Up to nine bytes decode here when buffered; longer or unbuffered
        // varints, and the checks of the tenth byte, take the general path.
        if (eptr_ - iptr_ >= 9) {
            std::uint64_t value = 0;
            for (unsigned i = 0; i < 9; ++i) {
                const std::uint8_t b = iptr_[i];
                value |= std::uint64_t{b & 0x7fu} << (7 * i);
                if ((b & 0x80) == 0) {
                    iptr_ += i + 1;
                    position_ += i + 1;
                    return value;
                }
            }
        }
        return ReadVarintSlowly();
    }
    // A varint that must fit 32 bits ("Bad data" otherwise).
    std::uint32_t ReadVarint32();
    // Zigzag: v becomes (v >> 1) XOR -(v AND 1).
    std::int64_t ReadSigned();
    // A varint byte count, then that many bytes; fewer raise "Bad data".
    void ReadText(std::string& out);
    std::string ReadText();
    // Exactly `length` bytes into `out`; fewer raise "Bad data".
    void ReadChars(std::string& out, std::uint64_t length);
    // Reads exactly the word's length and compares. On mismatch prints
    // `Format error at "<word>"  "<found>"` through the diagnostic sink
    // (cfg/configuration/Diagnostics.h, never standard output) and raises the
    // internal error "Format error".
    void ExpectTag(std::string_view word);

    // Upper bound of the bytes still readable (kUnknownSize when unknown).
    std::uint64_t GetRemaining() const;
    // Raises "Bad data" unless the stream can still hold `count` items of at
    // least `bytesPerItem` bytes each.
    void CheckCount(std::uint64_t count, std::uint64_t bytesPerItem = 1) const;
    // Bytes delivered so far.
    std::uint64_t GetPosition() const { return position_; }

protected:
    // For readers over bytes in memory: reads [data, data + size) in place,
    // as if all of it were in the look-ahead buffer. `exhausted` is a stream
    // that holds nothing (a reference is taken); it is only asked at the end.
    BinaryReader(ISequentialStream* exhausted, const std::uint8_t* data, std::size_t size);

    ISequentialStream* GetStream() const { return stream_; }

private:
    // Reads from the stream into buffer_ until it is full or a read returns nothing.
    void Fill();
    std::uint64_t ReadVarintSlowly();
    std::size_t ReadFromStream(void* buffer, std::size_t count);

    ISequentialStream* stream_;
    std::uint64_t streamSize_;
    std::uint64_t streamRead_ = 0;
    std::uint64_t position_ = 0;
    std::uint8_t buffer_[BufferSize] = {};
    // The unread bytes: in buffer_, or in the caller's memory (see above).
    const std::uint8_t* iptr_ = buffer_;
    const std::uint8_t* eptr_ = buffer_;
};

}  // namespace Qor::Utility
