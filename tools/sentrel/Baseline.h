#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/findings/Finding.h"

namespace Qor::Sentrel {

// The findings of an earlier SARIF log (--baseline): each result's rule id,
// artifact URI (with its base id) and fingerprint. A finding of this run is
// old when the log holds one with the same rule, the same file and the same
// fingerprint; its line may have moved.
class Baseline {
public:
    // Reads the log at `path`. A file that cannot be read, is not JSON, nests
    // deeper than a SARIF log needs, or is not a SARIF log gives nullopt and a
    // one-line `error` naming the file.
    static std::optional<Baseline> Read(const std::string& path, std::string& error);
    // The same from text; `name` is used in errors.
    static std::optional<Baseline> Parse(std::string_view text, const std::string& name,
                                         std::string& error);

    // Removes the findings the baseline holds and returns how many. `findings`
    // and `fingerprints` run in parallel and shrink together.
    std::size_t RemoveKnown(std::vector<Host::Finding>& findings,
                            std::vector<std::string>& fingerprints,
                            const std::string& sourceRoot) const;

    std::size_t GetSize() const { return known_.size(); }

private:
    // (rule id, base id, uri, fingerprint)
    std::set<std::tuple<std::string, std::string, std::string, std::string>> known_;
};

}  // namespace Qor::Sentrel
