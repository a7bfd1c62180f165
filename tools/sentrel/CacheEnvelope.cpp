/*
 * Wraps each IR cache payload in a fixed 32-byte header and checks that header before the payload
 * is used. WrapEntry writes the magic, version, key length, payload length and a Checksum64 of the
 * payload, then the key and the payload bytes. UnwrapEntry checks the same fields in a fixed order
 * (magic, version, lengths, key, checksum) and returns a span into the entry only when all of them
 * agree. Both sides write and read every header integer through the two little-endian helpers, so
 * they share one byte order.
 */
#include "tools/sentrel/CacheEnvelope.h"

#include <cstring>

namespace Qor::Sentrel {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'T', 'R', 'L', 'I', 'R', 'C'};

// Walks from the last byte down to the first, so the most significant byte is shifted in first;
// bytes {0x04, 0, 0, 0} with count 4 give 4.
std::uint64_t LoadLittle(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Writes the least significant byte first, taking `count` bytes of `value`.
void StoreLittle(std::uint8_t* out, std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::vector<std::uint8_t> WrapEntry(std::string_view key, std::span<const std::uint8_t> payload) {
    // Sized exactly to header plus key plus payload, because UnwrapEntry rejects any entry whose
    // length is not exactly that.
    std::vector<std::uint8_t> entry(kEnvelopeHeaderSize + key.size() + payload.size());
    std::uint8_t* at = entry.data();
    std::memcpy(at, kMagic, sizeof kMagic);
    StoreLittle(at + 8, kEnvelopeVersion, 4);
    StoreLittle(at + 12, key.size(), 4);
    StoreLittle(at + 16, payload.size(), 8);
    StoreLittle(at + 24, Checksum64(payload), 8);
    // An empty view's data() may be null, and memcpy needs a valid pointer even when it copies
    // zero bytes; the same holds for the payload below.
    if (!key.empty()) {
        std::memcpy(at + kEnvelopeHeaderSize, key.data(), key.size());
    }
    if (!payload.empty()) {
        std::memcpy(at + kEnvelopeHeaderSize + key.size(), payload.data(), payload.size());
    }
    return entry;
}

std::optional<std::span<const std::uint8_t>> UnwrapEntry(std::span<const std::uint8_t> entry,
                                                         std::string_view key,
                                                         std::string& reason) {
    // The size is checked first so that memcmp never reads past the end of a short entry.
    if (entry.size() < kEnvelopeHeaderSize ||
        std::memcmp(entry.data(), kMagic, sizeof kMagic) != 0) {
        reason = "not a cache entry";
        return std::nullopt;
    }
    const std::uint64_t version = LoadLittle(entry.data() + 8, 4);
    if (version != kEnvelopeVersion) {
        reason = "envelope version " + std::to_string(version);
        return std::nullopt;
    }
    const std::uint64_t keyLength = LoadLittle(entry.data() + 12, 4);
    const std::uint64_t payloadLength = LoadLittle(entry.data() + 16, 8);
    const std::uint64_t checksum = LoadLittle(entry.data() + 24, 8);
    // Cannot wrap, because the entry was already found to be at least the header size.
    const std::uint64_t available = entry.size() - kEnvelopeHeaderSize;
    // keyLength is tested first so `available - keyLength` cannot wrap; the payload must then fill
    // the rest exactly, so a 40-byte entry with k = 3 needs n = 5.
    if (keyLength > available || payloadLength != available - keyLength) {
        reason = "length";
        return std::nullopt;
    }
    const std::span<const std::uint8_t> storedKey = entry.subspan(kEnvelopeHeaderSize, keyLength);
    if (keyLength != key.size() ||
        (!key.empty() && std::memcmp(storedKey.data(), key.data(), key.size()) != 0)) {
        reason = "stored under another key";
        return std::nullopt;
    }
    const std::span<const std::uint8_t> payload = entry.subspan(kEnvelopeHeaderSize + keyLength);
    // Runs last and covers only the payload: the key is compared byte by byte above instead.
    if (Checksum64(payload) != checksum) {
        reason = "checksum";
        return std::nullopt;
    }
    return payload;
}

}  // namespace Qor::Sentrel
