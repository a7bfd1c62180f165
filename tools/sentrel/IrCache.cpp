/*
 * Keeps lowered units on disk under keys made from their content. KeyOf first tries the unit's
 * manifest, found through a direct key of the salt and the command. It preprocesses only when that
 * fails, then writes a fresh manifest. Load and Store read and write KEY.ir entries wrapped in an
 * envelope that names the key, and they turn every failure into Missing, Corrupt or false with an
 * error. Every file is written through a temporary and a rename, and using an entry or manifest
 * touches it, so Trim can evict by modification time.
 */
#include "tools/sentrel/IrCache.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tools/sentrel/CacheEnvelope.h"
#include "tools/sentrel/CachePayload.h"
#include "tools/sentrel/DirectKey.h"
#include "tools/sentrel/PreprocessedDigest.h"
#include "tools/sentrel/WholeFile.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

#ifndef SENTREL_VERSION
// Builds that set no version all salt their keys with this fallback value.
#define SENTREL_VERSION "0.0.0"
#endif

namespace Qor::Sentrel {

namespace {

// Marks a file as recently used (eviction goes by modification time).
void Touch(const std::string& path) {
    // Errors are ignored, so a file another process just removed simply stays unrefreshed.
    std::error_code ignored;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
}

// Writes `bytes` to a temporary file beside `path` and renames it into place,
// so readers see the old file, the new one or none, never half of one.
bool WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    // The process id tells writers in different processes apart, and the atomic counter tells
    // threads in this one apart, so no two writers share a temporary.
    static std::atomic<unsigned> counter{0};
    std::ostringstream temporary;
    temporary << path << IrCache::kTemporaryMark << ::getpid() << '.' << counter++;
    try {
        // Creates the cache directory on first use.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(temporary.str(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            // A failed write is turned into an exception, so the catch below reports it and
            // removes the temporary.
            throw Utility::IOException("Error Writing");
        }
        // rename replaces an existing entry in one step.
        std::filesystem::rename(temporary.str(), path);
        return true;
    } catch (const Utility::IOException& failure) {
        error = failure.what();
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    std::error_code ignored;
    std::filesystem::remove(temporary.str(), ignored);
    return false;
}

// Besides the source and flags, what shapes the lowered IR: this build and
// the lowering options.
std::string Salt(const FrontEnd::FrontEndOptions& options) {
    std::ostringstream salt;
    // Any change to the version, the lowering options or the name lists changes the salt and with
    // it every key, so entries made under other settings are never reused.
    salt << SENTREL_VERSION << '\n'
         << options.includeSystemFunctions << options.recordMethods << ' '
         << options.maxExpressionDepth << ' ' << options.membersSetByHelpers;
    for (const std::string& name : options.callBehaviour.exitFunctions) {
        salt << "\nexit " << name;
    }
    for (const std::string& name : options.callBehaviour.noThrowFunctions) {
        salt << "\nnothrow " << name;
    }
    salt << "\nresource " << options.resourceDir;
    return salt.str();
}

}  // namespace

std::optional<std::string> IrCache::KeyOf(const FrontEnd::CompileCommand& command,
                                          const FrontEnd::FrontEndOptions& options) const {
    const std::string salt = Salt(options);
    // A direct key whose manifest still matches every file it lists gives the
    // key without running the preprocessor.
    const std::string direct = DirectKeyOf(salt, command);
    const std::string manifestPath =
        (std::filesystem::path(directory_) / (direct + ".dk")).string();
    // Any failure on this path (no manifest, a bad envelope, a changed file) falls through to
    // preprocessing.
    if (FileBytes bytes; ReadWholeFile(manifestPath, bytes)) {
        std::string reason;
        if (auto manifest = UnwrapEntry(bytes, direct, reason)) {
            if (std::optional<std::string> key = CheckManifest(*manifest)) {
                // Refreshing the manifest's time keeps Trim from evicting a manifest that is still
                // in use.
                Touch(manifestPath);
                return key;
            }
        }
    }
    std::vector<InputFile> inputs;
    // Fills `inputs` with the files the preprocessor read, which the new manifest records.
    std::optional<std::string> key = DigestPreprocessedSource(command, options, salt, &inputs);
    if (key) {
        std::vector<std::uint8_t> manifest = WriteManifest(*key, inputs);
        // A manifest that cannot be written only costs a preprocessing run next time, so its error
        // is dropped.
        std::string ignored;
        if (!manifest.empty()) {
            WriteAtomically(manifestPath, WrapEntry(direct, manifest), ignored);
        }
    }
    return key;
}

std::optional<std::vector<std::string>> IrCache::RecordedInputs(
    const FrontEnd::CompileCommand& command, const FrontEnd::FrontEndOptions& options) const {
    // The path is built as in KeyOf, so this finds the manifest KeyOf wrote for the same command
    // and options.
    const std::string direct = DirectKeyOf(Salt(options), command);
    FileBytes bytes;
    if (!ReadWholeFile((std::filesystem::path(directory_) / (direct + ".dk")).string(), bytes)) {
        return std::nullopt;
    }
    std::string reason;
    const auto manifest = UnwrapEntry(bytes, direct, reason);
    // Unlike KeyOf, this does not check whether the listed files have changed.
    return manifest ? ManifestFiles(*manifest) : std::nullopt;
}

std::string IrCache::PathOf(const std::string& key) const {
    return (std::filesystem::path(directory_) / (key + ".ir")).string();
}

IrCache::LoadResult IrCache::Load(const std::string& key, IO::LoadedUnit& unit,
                                  std::string& error) const {
    const std::string path = PathOf(key);
    FileBytes entry;
    // An unreadable entry, including one removed between listing and reading, counts as a miss.
    if (!ReadWholeFile(path, entry)) {
        return LoadResult::Missing;
    }
    std::string reason;
    try {
        // UnwrapEntry refuses an envelope whose key or checksum does not match, before the payload
        // reader runs, and leaves its reason in `reason`.
        if (auto payload = UnwrapEntry(entry, key, reason)) {
            unit = ReadUnitPayload(*payload);
            Touch(path);
            return LoadResult::Loaded;
        }
    } catch (const Utility::IOException& failure) {
        reason = failure.what();
    } catch (const Utility::RukException&) {
        // An assertion failure in the payload reader is reported by its failed condition.
        reason = Utility::LastAssertion().condition;
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    error = "corrupt cache entry '" + path + "' (" + reason + ")";
    // Clears anything the reader put into `unit`, so a corrupt entry leaves an empty unit.
    unit = IO::LoadedUnit();
    return LoadResult::Corrupt;
}

bool IrCache::Store(const std::string& key, IR::CfgManager* manager,
                    std::span<IR::Cfg* const> graphs, std::string& error) const {
    const std::string path = PathOf(key);
    try {
        // When WriteAtomically fails, it has already set `error`, which is wrapped with the path
        // below.
        if (WriteAtomically(path, WrapEntry(key, MakeUnitPayload(manager, graphs)), error)) {
            return true;
        }
    } catch (const Utility::IOException& failure) {
        error = failure.what();
    } catch (const Utility::RukException&) {
        error = Utility::LastAssertion().condition;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    // Reached both when the write failed and when building the payload threw.
    error = "cannot write cache entry '" + path + "' (" + error + ")";
    return false;
}

std::uint64_t IrCache::Trim(std::uint64_t limit) const {
    namespace fs = std::filesystem;
    struct Entry {
        fs::file_time_type used;
        std::uint64_t size;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    // Temporaries older than an hour are taken as left by writers that died; younger ones may
    // still be in use.
    const fs::file_time_type staleBefore = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code error;
    fs::directory_iterator it(directory_, error);
    // An error opening or advancing the directory ends the scan quietly, and Trim works with what
    // it listed so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code gone;
        // Files removed by another process during the scan are skipped.
        if (!it->is_regular_file(gone) || gone) {
            continue;
        }
        const std::string name = path.filename().string();
        const fs::file_time_type used = fs::last_write_time(path, gone);
        const std::uintmax_t size = it->file_size(gone);
        if (gone) {
            continue;
        }
        // Temporaries never count toward the total; they are only removed once stale.
        if (name.find(kTemporaryMark) != std::string::npos) {
            if (used < staleBefore) {
                fs::remove(path, gone);
            }
            continue;
        }
        // Only entries and manifests count; other files in the directory are neither counted nor
        // removed.
        if (path.extension() == ".ir" || path.extension() == ".dk") {
            entries.push_back({used, size, path});
            total += size;
        }
    }
    if (total <= limit) {
        return total;
    }
    // Oldest modification time first, so recently loaded or stored files go last. For limit 100
    // and entries of 60 (oldest), 50 and 40 bytes, the 60-byte one is removed and 90 is returned.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= limit) {
            break;
        }
        std::error_code ignored;
        fs::remove(entry.path, ignored);
        total -= entry.size;
    }
    return total;
}

}  // namespace Qor::Sentrel
