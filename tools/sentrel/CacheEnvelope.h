#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sentrel/Checksum64.h"

namespace Qor::Sentrel {

// The envelope around each IR cache entry, checked before the unit reader
// sees a byte of the payload, so a damaged entry can never be believed.
//
// Layout (integers little-endian):
//   0  8 bytes  magic "SNTRLIRC"
//   8  u32      envelope version (kEnvelopeVersion)
//  12  u32      key length k
//  16  u64      payload length n
//  24  u64      Checksum64 of the payload
//  32  k bytes  the key the entry was stored under
//  32+k n bytes the payload (a stored unit and its places, CachePayload.h)
// The entry is exactly 32 + k + n bytes long: anything after the payload is
// damage too.

inline constexpr std::uint32_t kEnvelopeVersion = 4;
inline constexpr std::size_t kEnvelopeHeaderSize = 32;

// The entry for `payload` stored under `key`.
std::vector<std::uint8_t> WrapEntry(std::string_view key, std::span<const std::uint8_t> payload);

// The payload of `entry` when its envelope is intact and names `key`;
// nullopt with `reason` set otherwise ("not a cache entry", "envelope version
// 7", "stored under another key", "length", "checksum"). The span points
// into `entry`.
std::optional<std::span<const std::uint8_t>> UnwrapEntry(std::span<const std::uint8_t> entry,
                                                         std::string_view key, std::string& reason);

}  // namespace Qor::Sentrel
