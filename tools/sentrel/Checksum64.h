#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Qor::Sentrel {

// A fast 64-bit checksum of `bytes` (about one multiply per 8 bytes). Any
// change confined to one byte (indeed to one aligned 8-byte word) always
// changes it; the length is mixed in, so truncation changes it too. Not a
// defence against someone crafting collisions: it guards cache entries and
// manifests against damage and edits, not against an attacker who can write
// the files checked.
std::uint64_t Checksum64(std::span<const std::uint8_t> bytes);

// Checksum64 of `bytes` as 16 lower-case hex digits: how manifests
// (DirectKey.h) record the contents of each file a unit read.
std::string FileHash(std::string_view bytes);

}  // namespace Qor::Sentrel
