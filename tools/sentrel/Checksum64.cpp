#include "tools/sentrel/Checksum64.h"

#include <bit>
#include <cstring>

namespace Qor::Sentrel {

namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;

// `count` (1..8) bytes as a little-endian number.
std::uint64_t LoadLittle(const std::uint8_t* bytes, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes, 8);
            return word;
        }
    }
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

}  // namespace

std::uint64_t Checksum64(std::span<const std::uint8_t> bytes) {
    // Each step maps the state one-to-one for a fixed word and the word
    // one-to-one for a fixed state, so two inputs of one length that differ in
    // a single word never meet.
    std::uint64_t h = kPrime2 ^ (static_cast<std::uint64_t>(bytes.size()) * kPrime1);
    auto mix = [&h](std::uint64_t word) { h = std::rotl(h ^ (word * kPrime2), 31) * kPrime1; };
    const std::uint8_t* at = bytes.data();
    const std::size_t words = bytes.size() / 8;
    for (std::size_t i = 0; i < words; ++i, at += 8) {
        mix(LoadLittle(at, 8));
    }
    if (const std::size_t rest = bytes.size() % 8; rest != 0) {
        mix(LoadLittle(at, rest));
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

std::string FileHash(std::string_view bytes) {
    const std::uint64_t hash =
        Checksum64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        text[i] = kDigits[(hash >> (60 - 4 * i)) & 0xf];
    }
    return text;
}

}  // namespace Qor::Sentrel
