#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/findings/Finding.h"

namespace Qor::Host {
struct DefectCatalogue;
}  // namespace Qor::Host

namespace Qor::Sentrel {

// The SARIF 2.1.0 log of one run.
struct SarifRun {
    const Host::DefectCatalogue* catalogue = nullptr;
    // The rules listed in tool.driver.rules, in id order: every selected
    // defect the catalogue holds (and the id of every finding).
    std::set<int> ruleIds;
    std::vector<Host::Finding> findings;    // in report order
    std::vector<std::string> fingerprints;  // one per finding (Fingerprint.h)
    // The directory artifact URIs are relative to ("%SRCROOT%"); files outside
    // it get absolute file URIs.
    std::string sourceRoot;
    std::string toolVersion;
    // Findings whose entry is true have level "error" instead of "warning".
    std::vector<bool> isError;
};

// Writes the log: runs[0].tool.driver (name "sentrel", version, rules[] from
// the catalogue: id = decimal defect id, name = symbolic name, descriptions,
// help text and address, the rule's page as help.markdown, the rule tag as a property), results[]
// (ruleId, ruleIndex, level "warning", message, physical location with start line and column,
// partial fingerprint, and properties.point {line, column} when the region
// starts elsewhere than the finding's point).
void WriteSarif(std::ostream& out, const SarifRun& run);

// The artifact URI of `file` as the log writes it, and its base id ("%SRCROOT%"
// or empty for an absolute URI).
struct ArtifactUri {
    std::string uri;
    std::string baseId;
};
ArtifactUri MakeArtifactUri(const std::string& file, const std::string& sourceRoot);

inline constexpr const char* kSourceRootId = "%SRCROOT%";
inline constexpr const char* kPointProperty = "point";

}  // namespace Qor::Sentrel
