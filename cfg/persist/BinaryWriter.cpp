/*
 * Encodes stored data either by writing each call straight to a stream or by copying into a byte
 * vector at position_. Over bytes, the vector's size is the room made so far, not the data
 * written. position_ marks the end of the data, which is why Rewind can reuse the room. The
 * header's inline fast paths write into existing room directly and fall back to WriteBytes and
 * WriteVarintSlowly, which grow it.
 */
#include "cfg/persist/BinaryWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::Utility {

namespace {

// The room a writer onto bytes makes at its first write.
constexpr std::size_t kStartRoom = 128;

}  // namespace

BinaryWriter::BinaryWriter(ISequentialStream* stream) : stream_(stream) {
    RUK_ASSERT(stream != nullptr);
    stream_->AddRef();
}

BinaryWriter::BinaryWriter(std::vector<std::uint8_t>* bytes) : bytes_(bytes) {
    RUK_ASSERT(bytes != nullptr);
}

BinaryWriter::~BinaryWriter() {
    if (stream_ != nullptr) {
        stream_->Release();
    }
}

void BinaryWriter::Rewind() {
    RUK_ASSERT(bytes_ != nullptr);
    position_ = 0;
}

void BinaryWriter::WriteBytes(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (count == 0) {
        return;
    }
    if (bytes_ != nullptr) {
        // position_ never exceeds the vector's size, so this subtraction does not wrap.
        const std::size_t room = bytes_->size() - static_cast<std::size_t>(position_);
        if (count > room) {
            // Room at least doubles, so appending stays amortised constant.
            if (count > bytes_->max_size() - bytes_->size()) {
                throw IOException("End of file");
            }
            const std::size_t needed = static_cast<std::size_t>(position_) + count;
            try {
                // Example: size 100, position 90, count 20 gives needed 110 against doubled 200,
                // so the size becomes 200. An empty vector grows to at least 128.
                bytes_->resize(std::max({needed, 2 * bytes_->size(), kStartRoom}));
            } catch (const std::bad_alloc&) {
                throw IOException("End of file");
            } catch (const std::length_error&) {
                throw IOException("End of file");
            }
        }
        std::memcpy(bytes_->data() + position_, in, count);
        position_ += count;
        return;
    }
    while (count != 0) {
        // The stream takes at most a 32-bit count per Write, so large buffers go in pieces, and
        // any short piece raises.
        std::uint32_t piece = static_cast<std::uint32_t>(
            std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t written = 0;
        if (!Succeeded(stream_->Write(in, piece, &written)) || written != piece) {
            throw IOException("End of file");
        }
        in += piece;
        count -= piece;
        position_ += piece;
    }
}

void BinaryWriter::WriteVarintSlowly(std::uint64_t value) {
    // Encoding into a local array first lets a writer over bytes make room with one WriteBytes. A
    // stream writer instead gets one write per byte.
    std::uint8_t encoded[kMaxVarintSize];
    std::size_t length = 0;
    for (; value >= 0x80; value >>= 7) {
        encoded[length++] = static_cast<std::uint8_t>(value | 0x80);
    }
    encoded[length++] = static_cast<std::uint8_t>(value);
    if (bytes_ != nullptr) {
        WriteBytes(encoded, length);  // one append
        return;
    }
    for (std::size_t i = 0; i < length; ++i) {
        WriteByte(encoded[i]);
    }
}

void BinaryWriter::WriteSigned(std::int64_t value) {
    std::uint64_t v = static_cast<std::uint64_t>(value);
    // Arithmetic shift of the sign into every bit.
    std::uint64_t sign = value < 0 ? ~std::uint64_t{0} : 0;
    // Example: -1 gives (all ones << 1) XOR all ones = 1, and 1 gives 2.
    WriteVarint((v << 1) ^ sign);
}

void BinaryWriter::WriteText(std::string_view text) {
    WriteVarint(text.size());
    WriteBytes(text.data(), text.size());
}

void BinaryWriter::WriteTag(std::string_view word) {
    WriteBytes(word.data(), word.size());
}

}  // namespace Qor::Utility
