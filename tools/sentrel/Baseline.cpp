/*
 * Reads a SARIF 2.1.0 log from an earlier run and drops current findings that it already lists.
 * Parse turns each usable result into a key of rule id, uri base id, uri and partial fingerprint,
 * and skips results that cannot match instead of failing. RemoveKnown builds the same four values
 * for each finding. It removes findings whose key is known, moving the fingerprints in step with
 * the findings. Read loads the file and passes its text to Parse.
 */
#include "tools/sentrel/Baseline.h"

#include <fstream>
#include <sstream>

#include "host/findings/Fingerprint.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/JSON.h"
#include "tools/sentrel/JsonNesting.h"
#include "tools/sentrel/SarifOutput.h"

namespace Qor::Sentrel {
namespace {

// A null object, a missing key or a value that is not a string all give an empty string, so
// callers only need to test for emptiness.
std::string StringAt(const llvm::json::Object* object, llvm::StringRef key) {
    if (object == nullptr) {
        return {};
    }
    auto value = object->getString(key);
    return value ? value->str() : std::string();
}

}  // namespace

std::optional<Baseline> Baseline::Read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read baseline '" + path + "'";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error counts here. An empty file goes on to Parse and is rejected there as JSON.
    if (in.bad()) {
        error = "cannot read baseline '" + path + "'";
        return std::nullopt;
    }
    return Parse(text.str(), path, error);
}

std::optional<Baseline> Baseline::Parse(std::string_view text, const std::string& name,
                                        std::string& error) {
    auto fail = [&](const std::string& reason) {
        error = "baseline '" + name + "' is not a SARIF log: " + reason;
        return std::nullopt;
    };
    // Depth is checked before llvm::json::parse runs, so too deeply nested text never reaches the
    // parser.
    if (JsonNestsDeeperThan(text, kMaxJsonNesting)) {
        return fail("nested too deeply");
    }
    llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(text);
    if (!parsed) {
        return fail(llvm::toString(parsed.takeError()));
    }
    const llvm::json::Object* log = parsed->getAsObject();
    // The version must be exactly the string "2.1.0".
    if (log == nullptr || !log->getString("version") || *log->getString("version") != "2.1.0") {
        return fail("no version \"2.1.0\"");
    }
    const llvm::json::Array* runs = log->getArray("runs");
    if (runs == nullptr) {
        return fail("no runs");
    }
    Baseline baseline;
    for (const llvm::json::Value& runValue : *runs) {
        const llvm::json::Object* run = runValue.getAsObject();
        if (run == nullptr) {
            return fail("a run is not an object");
        }
        const llvm::json::Array* results = run->getArray("results");
        // A run without results adds nothing.
        if (results == nullptr) {
            continue;
        }
        for (const llvm::json::Value& resultValue : *results) {
            const llvm::json::Object* result = resultValue.getAsObject();
            if (result == nullptr) {
                return fail("a result is not an object");
            }
            const std::string ruleId = StringAt(result, "ruleId");
            const std::string fingerprint =
                StringAt(result->getObject("partialFingerprints"), Host::kFingerprintKey);
            const llvm::json::Array* locations = result->getArray("locations");
            if (ruleId.empty() || fingerprint.empty() || locations == nullptr ||
                locations->empty()) {
                continue;  // not one of ours, or without a place: cannot match
            }
            // Only the first location of a result is used.
            const llvm::json::Object* location = (*locations)[0].getAsObject();
            const llvm::json::Object* physical =
                location != nullptr ? location->getObject("physicalLocation") : nullptr;
            const llvm::json::Object* artifact =
                physical != nullptr ? physical->getObject("artifactLocation") : nullptr;
            const std::string uri = StringAt(artifact, "uri");
            if (uri.empty()) {
                continue;
            }
            // The uri base id may be empty. It is stored as read and compared as is.
            baseline.known_.emplace(ruleId, StringAt(artifact, "uriBaseId"), uri, fingerprint);
        }
    }
    return baseline;
}

std::size_t Baseline::RemoveKnown(std::vector<Host::Finding>& findings,
                                  std::vector<std::string>& fingerprints,
                                  const std::string& sourceRoot) const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // The finding's file is turned into the same uri and base id that the SARIF output would
        // write, so its key can equal one read from a log.
        const ArtifactUri artifact = MakeArtifactUri(findings[i].file, sourceRoot);
        // A finding with no fingerprint is compared with an empty one. Parse never stores an empty
        // fingerprint, so such a finding is always kept.
        const std::string print = i < fingerprints.size() ? fingerprints[i] : std::string();
        // The rule id is compared as the decimal text of the finding's id; for example, id 42
        // matches ruleId "42".
        if (known_.count({std::to_string(findings[i].id), artifact.baseId, artifact.uri, print}) !=
            0) {
            continue;
        }
        // Kept findings are moved down in place, in order. For example, A, B, C with B known
        // become A, C, so kept is 2 and 1 is returned.
        if (kept != i) {
            findings[kept] = std::move(findings[i]);
            if (i < fingerprints.size()) {
                fingerprints[kept] = std::move(fingerprints[i]);
            }
        }
        ++kept;
    }
    const std::size_t removed = findings.size() - kept;
    findings.resize(kept);
    // Fingerprints are cut to kept only when there are more of them; a shorter list is left as it
    // is.
    fingerprints.resize(std::min(fingerprints.size(), kept));
    return removed;
}

}  // namespace Qor::Sentrel
