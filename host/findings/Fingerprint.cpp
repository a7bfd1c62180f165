#include "host/findings/Fingerprint.h"

#include <cstdint>
#include <cstdio>
#include <map>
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

}  // namespace

std::vector<std::string> ComputeFingerprints(const std::vector<Finding>& findings,
                                             SourceFiles& sources) {
    std::vector<std::string> result;
    result.reserve(findings.size());
    std::map<std::pair<std::string_view, std::uint64_t>, unsigned> seen;
    for (const Finding& finding : findings) {
        Fnv1a hash;
        hash.Add(std::to_string(finding.id));
        hash.Separator();
        hash.Add(finding.message);
        hash.Separator();
        hash.Add(Trim(sources.GetLine(finding.file, finding.line)));
        const unsigned occurrence = ++seen[{finding.file, hash.Get()}];
        char text[40];
        std::snprintf(text, sizeof text, "%016llx:%u", static_cast<unsigned long long>(hash.Get()),
                      occurrence);
        result.emplace_back(text);
    }
    return result;
}

}  // namespace Qor::Host
