/*
 * Joins a stored unit and its place records into one buffer behind an 8-byte little-endian length
 * of the unit, and splits them apart again. The length is first written as zeros and patched once
 * WriteUnit is done, because only then is the unit's size known. ReadUnitPayload uses the same
 * length to separate the unit bytes from the place records, and both parts must account for every
 * byte.
 */
#include "tools/sentrel/CachePayload.h"

#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/PlaceRecords.h"
#include "utility/IOException.h"

namespace Qor::Sentrel {
namespace {

constexpr std::size_t kUnitLengthSize = 8;

}  // namespace

std::vector<std::uint8_t> MakeUnitPayload(IR::CfgManager* manager,
                                          std::span<IR::Cfg* const> graphs) {
    Utility::MemoryBinaryWriter writer;
    const std::uint8_t zeros[kUnitLengthSize] = {};
    writer.WriteBytes(zeros, kUnitLengthSize);
    IO::WriteUnit(writer, manager, graphs);
    // Measured after the unit and before the places, minus the prefix, so the length counts only
    // the unit's bytes.
    const std::uint64_t unitLength = writer.GetSize() - kUnitLengthSize;
    IO::WritePlaces(writer, graphs);
    std::vector<std::uint8_t> payload = writer.ToVector();
    // Fills in the placeholder that was reserved at the start, lowest byte first.
    for (std::size_t i = 0; i < kUnitLengthSize; ++i) {
        payload[i] = static_cast<std::uint8_t>(unitLength >> (8 * i));
    }
    return payload;
}

IO::LoadedUnit ReadUnitPayload(std::span<const std::uint8_t> payload) {
    if (payload.size() < kUnitLengthSize) {
        throw Utility::IOException("Bad data");
    }
    std::uint64_t unitLength = 0;
    for (std::size_t i = kUnitLengthSize; i > 0; --i) {
        unitLength = (unitLength << 8) | payload[i - 1];
    }
    // Compared against the bytes left after the prefix, so a damaged length cannot point past the
    // buffer.
    if (unitLength > payload.size() - kUnitLengthSize) {
        throw Utility::IOException("Bad data");
    }
    const std::uint8_t* unitBytes = payload.data() + kUnitLengthSize;
    IO::LoadedUnit unit = IO::ReadUnitFromMemory(unitBytes, unitLength);
    // ReadPlaces takes raw pointers, while `unit` keeps owning the graphs through its RefPtrs.
    std::vector<IR::Cfg*> graphs;
    for (const Utility::RefPtr<IR::Cfg>& cfg : unit.graphs) {
        graphs.push_back(cfg.get());
    }
    const std::span<const std::uint8_t> places =
        payload.subspan(kUnitLengthSize + static_cast<std::size_t>(unitLength));
    // Any place bytes left unread mean the payload is damaged.
    if (IO::ReadPlaces(places, graphs) != places.size()) {
        throw Utility::IOException("Bad data");
    }
    return unit;
}

}  // namespace Qor::Sentrel
