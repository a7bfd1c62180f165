#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Host {

struct DefectCatalogue;

// What the names a user writes in a rule list (--checks, NOLINT(...)) stand
// for, built from a plug-in's catalogue and its registered extensions:
//
//  - a profile or rule-version name that an extension maps to defects through
//    GetRuleDefectIds ("bounds", "type", "bounds0.200000", ...);
//  - a rule tag ("bounds.2", "type.5"): the defects whose catalogue text ends
//    in that tag in parentheses;
//  - a decimal defect id of the catalogue ("26482");
//  - "const": the catalogue's defects that no registered extension claims,
//    which are those of the const and annotation checker (the module does not
//    register it; the host runs it through its path analysis on request);
//  - "*": everything the registered extensions stand for.
//
// Names are exact and case-sensitive. The extensions are asked while the
// object is built and not kept.
class RuleNames {
public:
    RuleNames(const DefectCatalogue& catalogue,
              const std::vector<Qorx::AnalysisExtension*>& extensions);

    // The defects `name` stands for, sorted; nullopt for a name that means
    // nothing here.
    std::optional<std::set<int>> Resolve(std::string_view name) const;

    // Everything the registered extensions stand for (the default selection).
    const std::set<int>& GetRegisteredIds() const { return registered_; }
    // The const and annotation checker's defects.
    const std::set<int>& GetConstIds() const { return constIds_; }
    // The profile names found in the catalogue's tags ("bounds", "type").
    const std::set<std::string>& GetProfiles() const { return profiles_; }
    // The tag of a defect ("bounds.2"), or empty.
    std::string GetTag(int id) const;

private:
    std::vector<Qorx::AnalysisExtension*> extensions_;
    std::set<int> catalogued_;
    std::set<int> registered_;
    std::set<int> constIds_;
    std::set<std::string> profiles_;
    std::map<std::string, std::set<int>, std::less<>> tags_;
    std::map<int, std::string> tagOf_;
};

// The tag a catalogue text ends in: "... (bounds.2)" gives "bounds.2"; empty
// when the text ends in no parenthesised "profile.number".
std::string CatalogueTextTag(std::string_view text);

}  // namespace Qor::Host
