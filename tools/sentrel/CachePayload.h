#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cfg/storage/UnitFile.h"

namespace Qor::Sentrel {

// The payload of an IR cache entry: the stored unit's length (8 bytes,
// little-endian), the stored unit (UnitFile.h), then the source places of its
// graphs' expressions and declarations (PlaceRecords.h).
std::vector<std::uint8_t> MakeUnitPayload(IR::CfgManager* manager,
                                          std::span<IR::Cfg* const> graphs);

// The unit of a payload with its places recorded. Untrusted input: raises
// IOException ("Bad data", "End of file") or RukException as the unit reader
// does.
IO::LoadedUnit ReadUnitPayload(std::span<const std::uint8_t> payload);

}  // namespace Qor::Sentrel
