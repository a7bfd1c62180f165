#include "host/findings/Fingerprint.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "host/findings/Finding.h"
#include "host/findings/SourceFiles.h"

namespace Qor::Host {
namespace {

class Fnv1a {
public:
    void Add(std::string_view text) {
        for (unsigned char c : text) {
            hash_ = (hash_ ^ c) * 0x100000001b3ULL;
        }
    }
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
    std::string text(16, '0');
    for (std::size_t i = 16; i-- > 0; hash >>= 4) {
        text[i] = kDigits[hash & 0xf];
    }
    text += ':';
    text += std::to_string(occurrence);
    return text;
}

}  // namespace

std::vector<std::string> ComputeFingerprints(const std::vector<Finding>& findings,
                                             SourceFiles& sources) {
    std::vector<std::string> result;
    result.reserve(findings.size());
    // Occurrences by (hash, file): the hash first, so the paths are compared
    // only when two findings hash alike.
    std::map<std::pair<std::uint64_t, std::string_view>, unsigned> seen;
    for (const Finding& finding : findings) {
        Fnv1a hash;
        hash.Add(std::to_string(finding.id));
        hash.Separator();
        hash.Add(finding.message);
        hash.Separator();
        hash.Add(Trim(sources.GetLine(finding.file, finding.line)));
        const unsigned occurrence = ++seen[{hash.Get(), finding.file}];
        result.push_back(FingerprintText(hash.Get(), occurrence));
    }
    return result;
}

}  // namespace Qor::Host
