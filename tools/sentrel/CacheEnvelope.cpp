#include "tools/sentrel/CacheEnvelope.h"

#include <bit>
#include <cstring>

namespace Qor::Sentrel {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'T', 'R', 'L', 'I', 'R', 'C'};
constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;

std::uint64_t LoadLittle(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void StoreLittle(std::uint8_t* out, std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::uint64_t PayloadChecksum(std::span<const std::uint8_t> bytes) {
    // Each step maps the state one-to-one for a fixed word and the word
    // one-to-one for a fixed state, so two inputs of one length that differ in
    // a single word never meet.
    std::uint64_t h = kPrime2 ^ (static_cast<std::uint64_t>(bytes.size()) * kPrime1);
    auto mix = [&h](std::uint64_t word) { h = std::rotl(h ^ (word * kPrime2), 31) * kPrime1; };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        mix(LoadLittle(bytes.data() + i, 8));
    }
    if (i < bytes.size()) {
        mix(LoadLittle(bytes.data() + i, bytes.size() - i));
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

std::vector<std::uint8_t> WrapEntry(std::string_view key, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> entry(kEnvelopeHeaderSize + key.size() + payload.size());
    std::uint8_t* at = entry.data();
    std::memcpy(at, kMagic, sizeof kMagic);
    StoreLittle(at + 8, kEnvelopeVersion, 4);
    StoreLittle(at + 12, key.size(), 4);
    StoreLittle(at + 16, payload.size(), 8);
    StoreLittle(at + 24, PayloadChecksum(payload), 8);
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
    const std::uint64_t available = entry.size() - kEnvelopeHeaderSize;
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
    if (PayloadChecksum(payload) != checksum) {
        reason = "checksum";
        return std::nullopt;
    }
    return payload;
}

}  // namespace Qor::Sentrel
