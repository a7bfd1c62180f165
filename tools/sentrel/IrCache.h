#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/storage/UnitFile.h"
#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// Lowered translation units kept on disk (--ir-cache=DIR) in the stored-IR
// format, one file per unit ("KEY.ir"), named after a key made from the unit's
// preprocessed source, its flags and the lowering options. A unit whose key
// has an entry is checked from the stored graphs without parsing. Beside the
// entries, manifests ("DIRECT.dk", DirectKey.h) give the key of a unit whose
// files have not changed without running the preprocessor.
//
// Each entry is the stored unit and its places (CachePayload.h) inside an envelope
// (CacheEnvelope.h) that names its key and checksums the payload; the envelope is checked before
// the unit reader sees a byte. Entries are written to a temporary file and renamed into place, so
// readers never see half an entry, and several processes may share a directory. An entry that is
// not there (or vanishes while it is opened) is a miss; an entry whose envelope or payload does not
// check out is reported as corrupt, and the caller lowers the unit again and
// replaces it. Safe to use from several threads for different units.
class IrCache {
public:
    explicit IrCache(std::string directory) : directory_(std::move(directory)) {}

    // The unit's key, or nullopt when it cannot be preprocessed cleanly (such a
    // unit is not cached). Taken from the unit's manifest when every file it
    // lists is unchanged; otherwise computed by preprocessing, and the
    // manifest is written anew.
    std::optional<std::string> KeyOf(const FrontEnd::CompileCommand& command,
                                     const FrontEnd::FrontEndOptions& options) const;

    // The files the unit's preprocessor read when KeyOf last preprocessed it
    // (its manifest), whether or not they changed since; nullopt when the
    // cache holds no manifest for the unit as `command` and `options` give it.
    std::optional<std::vector<std::string>> RecordedInputs(
        const FrontEnd::CompileCommand& command, const FrontEnd::FrontEndOptions& options) const;

    enum class LoadResult { Missing, Loaded, Corrupt };
    // Reads the entry of `key`. Corrupt: `error` names the file and the reason.
    LoadResult Load(const std::string& key, IO::LoadedUnit& unit, std::string& error) const;
    // Writes the entry of `key`. False with `error` when it cannot be written.
    bool Store(const std::string& key, IR::CfgManager* manager, std::span<IR::Cfg* const> graphs,
               std::string& error) const;

    std::string PathOf(const std::string& key) const;

    // Least recently used first (a load refreshes an entry's modification
    // time, a key taken from a manifest the manifest's), removes entries and
    // manifests until those left take at most `limit` bytes, and
    // removes temporary files older than an hour (left by writers that died).
    // Other processes may use the directory meanwhile: files that vanish are
    // skipped and failures to remove are ignored. Returns the bytes the
    // entries left take.
    std::uint64_t Trim(std::uint64_t limit) const;

    // Marks temporary files: an entry's path, this, then the writer's process
    // id and a counter.
    static constexpr std::string_view kTemporaryMark = ".tmp.";

private:
    std::string directory_;
};

}  // namespace Qor::Sentrel
