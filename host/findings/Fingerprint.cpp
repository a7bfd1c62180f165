/*
 * Fingerprints findings by hashing each one's defect id, message and trimmed source line with
 * FNV-1a, then numbering equal hashes within a file. ComputeFingerprints makes one pass in the
 * given order. It reuses the id-and-message part of the hash across neighbouring findings that
 * share both. FingerprintText formats the result as hex digits, ':' and the count.
 */
#include "host/findings/Fingerprint.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/findings/Finding.h"
#include "host/findings/SourceFiles.h"

namespace Qor::Host {
namespace {

class Fnv1a {
public:
    void Add(std::string_view text) {
        for (unsigned char c : text) {
            // The 64-bit FNV-1a step: xor in the byte, then multiply by the FNV prime, wrapping
            // modulo 2^64.
            hash_ = (hash_ ^ c) * 0x100000001b3ULL;
        }
    }
    // A NUL byte between fields, so id 1 with message "23" and id 12 with message "3" hash
    // differently instead of both reading "123".
    void Separator() { Add(std::string_view("\0", 1)); }
    std::uint64_t Get() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "<16 lowercase hex digits>:<occurrence>".
std::string FingerprintText(std::uint64_t hash, unsigned occurrence) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(16 + 1 + 10);
    text.assign(16, '0');
    // Writes nibbles from the right, lowest first, so leading zeros stay and the text is always 16
    // digits: 0x1f gives 000000000000001f.
    for (std::size_t i = 16; i-- > 0; hash >>= 4) {
        text[i] = kDigits[hash & 0xf];
    }
    text += ':';
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, occurrence);
    text.append(digits, written.ptr);
    return text;
}

}  // namespace

std::vector<std::string> ComputeFingerprints(const std::vector<Finding>& findings,
                                             SourceFiles& sources) {
    std::vector<std::string> result;
    result.reserve(findings.size());
    // Occurrences by (hash, file).
    struct Key {
        std::uint64_t hash;
        std::string_view file;
        std::size_t fileHash;  // std::hash of the file
        bool operator==(const Key& other) const { return hash == other.hash && file == other.file; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return static_cast<std::size_t>(key.hash) ^ (key.fileHash * 0x9e3779b97f4a7c15ULL);
        }
    };
    std::unordered_map<Key, unsigned, KeyHash> seen;
    seen.reserve(findings.size());
    std::string_view file;
    // The hash of the current file is recomputed only when the file changes. Findings in report
    // order come grouped by file, so this runs about once per file.
    std::size_t fileHash = std::hash<std::string_view>()(file);
    // Findings in a row often share their id and message (one rule over
    // generated code): the hash of that part is kept from the one before.
    const Finding* previous = nullptr;
    Fnv1a head;
    for (const Finding& finding : findings) {
        if (previous == nullptr || previous->id != finding.id ||
            previous->message != finding.message) {
            head = Fnv1a();
            char id[16];
            const std::to_chars_result written = std::to_chars(id, id + sizeof id, finding.id);
            head.Add(std::string_view(id, static_cast<std::size_t>(written.ptr - id)));
            head.Separator();
            head.Add(finding.message);
            head.Separator();
            previous = &finding;
        }
        Fnv1a hash = head;
        // No separator follows the line. A missing line adds nothing, so such a finding hashes by
        // its id and message only.
        hash.Add(Trim(sources.GetLine(finding.file, finding.line)));
        if (finding.file != file) {
            file = finding.file;
            fileHash = std::hash<std::string_view>()(file);
        }
        // Counts from 1 per (hash, file): two findings in one file with the same id, message and
        // trimmed line get H:1 and H:2 in report order, whatever their line numbers.
        const unsigned occurrence = ++seen[{hash.Get(), finding.file, fileHash}];
        result.push_back(FingerprintText(hash.Get(), occurrence));
    }
    return result;
}

}  // namespace Qor::Host
