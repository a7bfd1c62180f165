/*
 * Applies the code edits that findings carry, in passes over a map of distinct fixes. Each
 * finding's edits are parsed, sorted and deduplicated into a Fix that keys the map, so identical
 * fixes collapse and keep their first finding. The next pass refuses a fix whose file is
 * unreadable, whose edit falls outside its file, or whose place receives more than one distinct
 * text from any fix. Surviving edits are merged per file, inserted into the file's text and
 * written atomically. A failed write refuses every fix touching that file, and a last pass sorts
 * the fixes into applied and skipped.
 */
#include "tools/sentrel/FixApplier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/sentrel/CodeEdits.h"

namespace Qor::Sentrel {
namespace {

using Fix = std::vector<CodeEdit>;  // sorted, unique
using Place = std::tuple<std::string, std::uint64_t, std::uint64_t>;

// The text is left out of the key because two edits at the same place conflict exactly when their
// texts differ.
Place PlaceOf(const CodeEdit& edit) {
    return {edit.file, edit.line, edit.column};
}

std::string Name(const Host::Finding& finding) {
    return finding.file + ":" + std::to_string(finding.line) + ":" +
           std::to_string(finding.column) + ": [" + std::to_string(finding.id) + "] " +
           finding.message;
}

// The file is read in binary, so offsets count raw bytes, carriage returns included.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return in.bad() ? std::nullopt : std::optional<std::string>(text.str());
}

// The byte offset of an edit's place in `text`, or nullopt when the line or
// column lies outside it.
std::optional<std::size_t> OffsetOf(const std::string& text, const CodeEdit& edit) {
    std::size_t start = 0;
    for (std::uint64_t line = 1; line < edit.line; ++line) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            return std::nullopt;
        }
        start = newline + 1;
    }
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end;
    if (edit.column - 1 > end - start) {
        return std::nullopt;
    }
    return start + (edit.column - 1);
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
bool WriteAtomically(const std::string& path, const std::string& text) {
    // The stat comes first so the replacement can take the old file's permission bits. When the
    // file does not exist, the temporary keeps the mode mkstemp gave it.
    struct stat info {};
    const bool known = stat(path.c_str(), &info) == 0;
    std::string temporary = path + ".sentrel-fix-XXXXXX";
    // mkstemp replaces the XXXXXX with a unique suffix and creates the file, so concurrent runs
    // cannot pick the same name.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    bool written = true;
    // write may take fewer bytes than asked, so it loops. A return of 0 or -1 ends the loop and
    // fails the write.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t count = write(descriptor, text.data() + done, text.size() - done);
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    written = written && (!known || fchmod(descriptor, info.st_mode & 07777) == 0);
    // close comes first in the &&, so the descriptor is closed even when an earlier step already
    // failed.
    written = close(descriptor) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        // On any failure the temporary is removed and the original file stays as it was.
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

FixOutcome ApplyFixes(const std::vector<Host::Finding>& findings) {
    FixOutcome outcome;
    // Each distinct fix, with the first finding that carries it.
    std::map<Fix, const Host::Finding*> fixes;
    // Findings without edits carry no fix and are counted neither as applied nor as skipped.
    for (const Host::Finding& finding : findings) {
        Fix fix = ParseCodeEdits(finding.codeEdits);
        if (fix.empty()) {
            continue;
        }
        std::sort(fix.begin(), fix.end());
        fix.erase(std::unique(fix.begin(), fix.end()), fix.end());
        // emplace keeps an existing entry, so a fix repeated across units or instantiations stays
        // tied to its first finding.
        fixes.emplace(std::move(fix), &finding);
    }

    // Why a fix cannot be applied, if it cannot.
    std::map<const Fix*, std::string> refused;
    // This gathers every distinct text inserted at each place across all fixes. A single text
    // means the fixes agree there, even when several of them share that edit.
    std::map<Place, std::set<std::string>> texts;
    for (const auto& [fix, finding] : fixes) {
        for (const CodeEdit& edit : fix) {
            texts[PlaceOf(edit)].insert(edit.text);
        }
    }
    std::map<std::string, std::optional<std::string>> contents;
    for (const auto& [fix, finding] : fixes) {
        for (const CodeEdit& edit : fix) {
            // Each file is read once. A failed read is kept as nullopt, so every fix touching that
            // file is refused with the same reason.
            auto [file, inserted] = contents.try_emplace(edit.file);
            if (inserted) {
                file->second = ReadFile(edit.file);
            }
            if (!file->second) {
                // The refused map's keys point at the fixes map's own keys, whose addresses
                // std::map keeps stable. emplace keeps the first reason found for a fix.
                refused.emplace(&fix, "cannot read " + edit.file);
            } else if (!OffsetOf(*file->second, edit)) {
                refused.emplace(&fix, "edit outside " + edit.file);
            } else if (texts[PlaceOf(edit)].size() > 1) {
                refused.emplace(&fix, "conflicts with another fix at " + edit.file + ":" +
                                          std::to_string(edit.line) + ":" +
                                          std::to_string(edit.column));
            }
        }
    }

    // The edits to make, per file, and the fixes that need each file.
    std::map<std::string, std::set<CodeEdit>> edits;
    std::map<std::string, std::vector<const Fix*>> users;
    for (const auto& [fix, finding] : fixes) {
        if (refused.count(&fix) != 0) {
            continue;
        }
        std::set<std::string> files;
        for (const CodeEdit& edit : fix) {
            // A std::set per file merges an edit that several fixes share into a single insertion.
            edits[edit.file].insert(edit);
            files.insert(edit.file);
        }
        for (const std::string& file : files) {
            users[file].push_back(&fix);
        }
    }
    for (const auto& [file, fileEdits] : edits) {
        // Every file here came from a fix that passed the read check, so its contents are present.
        std::string text = *contents[file];
        // From the end backwards, so earlier offsets stay valid.
        for (auto edit = fileEdits.rbegin(); edit != fileEdits.rend(); ++edit) {
            // The offset is worked out again on the partly edited text, not on the text as read.
            text.insert(*OffsetOf(text, *edit), edit->text);
        }
        if (WriteAtomically(file, text)) {
            ++outcome.files;
        } else {
            // Every fix that needed this file is then reported as skipped, not as applied.
            for (const Fix* fix : users[file]) {
                refused.emplace(fix, "cannot write " + file);
            }
        }
    }
    // A fix counts as applied only when no pass refused it, so applied plus skipped equals the
    // number of distinct fixes.
    for (const auto& [fix, finding] : fixes) {
        if (auto reason = refused.find(&fix); reason != refused.end()) {
            outcome.skipped.push_back(Name(*finding) + ": " + reason->second);
        } else {
            ++outcome.applied;
        }
    }
    return outcome;
}

}  // namespace Qor::Sentrel
