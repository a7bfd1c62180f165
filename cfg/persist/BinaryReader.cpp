/*
 * Decodes stored data from a sequential stream or from bytes in memory, keeping the unread bytes
 * between iptr_ and eptr_. Small reads (bytes, varints, Request) go through the BufferSize
 * look-ahead buffer, which Fill tops up from the stream. Bulk reads in ReadBytes drain that buffer
 * first and then read straight from the stream into the caller's memory. streamRead_ counts bytes
 * taken from the stream and position_ counts bytes delivered, so GetRemaining can bound what is
 * left when the size is known. ReadChars and CheckCount use that bound to reject lengths before
 * any memory is taken for them.
 */
#include "cfg/persist/BinaryReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cfg/configuration/Diagnostics.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::Utility {

namespace {

[[noreturn]] void EndOfFile() {
    throw IOException("End of file");
}
[[noreturn]] void BadData() {
    throw IOException("Bad data");
}

// Texts are read in pieces of this size, so a long announced length costs
// memory only as its bytes actually arrive.
constexpr std::size_t kTextChunk = 64 * 1024;

}  // namespace

BinaryReader::BinaryReader(ISequentialStream* stream, std::uint64_t streamSize)
    : stream_(stream), streamSize_(streamSize) {
    RUK_ASSERT(stream != nullptr);
    // The reference taken here is released in the destructor, so the caller keeps its own
    // reference.
    stream_->AddRef();
}

BinaryReader::BinaryReader(ISequentialStream* exhausted, const std::uint8_t* data, std::size_t size)
    : BinaryReader(exhausted, size) {
    // The bytes count as buffered: none is taken from the stream.
    iptr_ = data;
    eptr_ = data + size;
    // Delegating with size and then zeroing streamSize_ makes GetRemaining report exactly the
    // bytes between iptr_ and eptr_, because streamRead_ stays 0 while the stream yields nothing.
    streamSize_ = 0;
}

BinaryReader::~BinaryReader() {
    stream_->Release();
}

// Loops because one Read takes at most a 32-bit count. A failed read, or one claiming more than
// was asked, raises End of file.
std::size_t BinaryReader::ReadFromStream(void* buffer, std::size_t count) {
    std::size_t total = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (total < count) {
        std::uint32_t ask = static_cast<std::uint32_t>(
            std::min<std::size_t>(count - total, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t got = 0;
        if (!Succeeded(stream_->Read(out + total, ask, &got)) || got > ask) {
            EndOfFile();
        }
        total += got;
        streamRead_ += got;
        // A read that returns fewer bytes than asked is taken as the stream's end, so the total
        // may be short of count.
        if (got < ask) {
            break;
        }
    }
    return total;
}

// Example: 10 bytes buffered and count 100 gives 10 copied from the buffer and 90 asked of the
// stream, bypassing buffer_.
std::size_t BinaryReader::ReadBytes(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t buffered = static_cast<std::size_t>(eptr_ - iptr_);
    std::size_t fromBuffer = std::min(buffered, count);
    if (fromBuffer != 0) {
        std::memcpy(out, iptr_, fromBuffer);
        iptr_ += fromBuffer;
    }
    std::size_t delivered = fromBuffer;
    if (delivered < count) {
        const std::uint8_t* iptr = iptr_;
        const std::uint8_t* eptr = eptr_;
        // The buffer must be empty here, or bytes would be delivered out of order.
        RUK_ASSERT(iptr == eptr);
        delivered += ReadFromStream(out + delivered, count - delivered);
        if (delivered < count) {
            // After a short read nothing is buffered, and both pointers go back into the reader's
            // own buffer_ rather than staying at the end of caller memory.
            iptr_ = eptr_ = buffer_;
        }
    }
    position_ += delivered;
    return delivered;
}

void BinaryReader::ReadExact(void* buffer, std::size_t count) {
    if (ReadBytes(buffer, count) != count) {
        EndOfFile();
    }
}

// Request calls this only when fewer than `request` bytes are unread, so the unread tail always
// fits. Moving the tail to the front keeps the bytes contiguous: 3 bytes left are moved to
// buffer_[0..2], and up to 61 more are read after them.
void BinaryReader::Fill() {
    std::size_t unread = static_cast<std::size_t>(eptr_ - iptr_);
    if (unread != 0 && iptr_ != buffer_) {
        std::memmove(buffer_, iptr_, unread);
    }
    std::uint8_t* end = buffer_ + unread;
    // ReadFromStream stops at a short read, so the stream is asked again until it returns nothing
    // or the buffer is full.
    while (end < buffer_ + BufferSize) {
        std::size_t got = ReadFromStream(end, static_cast<std::size_t>(buffer_ + BufferSize - end));
        if (got == 0) {
            break;
        }
        end += got;
    }
    iptr_ = buffer_;
    eptr_ = end;
}

const std::uint8_t* BinaryReader::Request(std::size_t request) {
    RUK_ASSERT(request < BufferSize);
    if (static_cast<std::size_t>(eptr_ - iptr_) < request) {
        Fill();
        if (static_cast<std::size_t>(eptr_ - iptr_) < request) {
            EndOfFile();
        }
    }
    // The pointer stays valid only until the next read, since a later Fill moves the buffered
    // bytes.
    const std::uint8_t* at = iptr_;
    iptr_ += request;
    position_ += request;
    return at;
}

bool BinaryReader::ReadFlag() {
    std::uint8_t b = ReadByte();
    if (b > 1) {
        BadData();
    }
    return b == 1;
}

// Example: bytes 0xAC 0x02 give 0x2C | (2 << 7) = 300. At shift 63 the tenth byte has room for one
// bit only, and it must end the varint.
std::uint64_t BinaryReader::ReadVarintSlowly() {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        std::uint8_t b = ReadByte();
        std::uint64_t group = b & 0x7f;
        if (shift == 63 && group > 1) {
            BadData();  // more than 64 bits
        }
        value |= group << shift;
        if ((b & 0x80) == 0) {
            return value;
        }
        if (shift == 63) {
            BadData();  // an eleventh byte
        }
    }
}

std::uint32_t BinaryReader::ReadVarint32() {
    std::uint64_t value = ReadVarint();
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        BadData();
    }
    return static_cast<std::uint32_t>(value);
}

std::int64_t BinaryReader::ReadSigned() {
    std::uint64_t v = ReadVarint();
    // ~(v & 1) + 1 negates the low bit, giving all ones when it is 1 and zero otherwise. Example:
    // v = 3 gives 1 XOR all-ones = -2, and v = 4 gives 2.
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

void BinaryReader::ReadText(std::string& out) {
    ReadChars(out, ReadVarint());
}

void BinaryReader::ReadChars(std::string& out, std::uint64_t length) {
    // With an unknown size this check passes. A short stream then ends in Bad data after the last
    // piece, having grown the string only as far as the bytes that arrived.
    if (length > GetRemaining()) {
        BadData();
    }
    out.clear();
    while (out.size() < length) {
        std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - out.size(), kTextChunk));
        std::size_t at = out.size();
        out.resize(at + piece);
        if (ReadBytes(out.data() + at, piece) != piece) {
            BadData();
        }
    }
}

std::string BinaryReader::ReadText() {
    std::string text;
    ReadText(text);
    return text;
}

void BinaryReader::ExpectTag(std::string_view word) {
    // Zeroed and fixed in size, so the word must be shorter than BufferSize.
    char buffer[BufferSize] = {};
    std::size_t length = word.size();
    RUK_ASSERT(length < sizeof(buffer));
    ReadExact(buffer, length);
    if (std::memcmp(buffer, word.data(), length) != 0) {
        std::string line = "Format error at \"";
        line.append(word);
        line.append("\"  \"");
        line.append(buffer, length);
        line.append("\"");
        Configuration::ReportDiagnostic(line);
        RUK_FAIL("Format error");
    }
}

std::uint64_t BinaryReader::GetRemaining() const {
    if (streamSize_ == kUnknownSize) {
        return kUnknownSize;
    }
    // Floored at 0 in case the stream yielded more than its announced size.
    std::uint64_t inStream = streamSize_ > streamRead_ ? streamSize_ - streamRead_ : 0;
    return inStream + static_cast<std::uint64_t>(eptr_ - iptr_);
}

void BinaryReader::CheckCount(std::uint64_t count, std::uint64_t bytesPerItem) const {
    std::uint64_t remaining = GetRemaining();
    if (remaining == kUnknownSize) {
        return;
    }
    // Dividing avoids overflowing count * bytesPerItem. Example: 100 bytes remaining at 8 per item
    // allows at most 12 items. A bytesPerItem of 0 is never rejected.
    if (bytesPerItem != 0 && count > remaining / bytesPerItem) {
        BadData();
    }
}

}  // namespace Qor::Utility
