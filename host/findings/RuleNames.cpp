/*
 * Builds, once in the constructor, the tables that turn rule-list names into defect ids: each
 * catalogue entry's tag and profile, the ids the extensions give for those profiles, and the
 * catalogued ids none of them claims. Resolve checks a name against these tables in a fixed order
 * and only then asks the stored extensions again. Their pointers must therefore stay valid while
 * it is called.
 */
#include "host/findings/RuleNames.h"

#include <cctype>

#include "host/DefectCatalogue.h"
#include "qorx/AnalysisExtension.h"
#include "utility/WideString.h"

namespace Qor::Host {
namespace {

bool IsDigits(std::string_view text) {
    // At most nine digits keeps the value below 10^9, so the std::stoi in Resolve cannot overflow
    // an int.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::set<int> AskExtensions(const std::vector<Qorx::AnalysisExtension*>& extensions,
                            std::string_view name) {
    const Utility::WideString wide = Utility::Utf8ToUtf16(name);
    std::vector<int> ids;
    for (Qorx::AnalysisExtension* extension : extensions) {
        // Every extension appends to the one vector; the set drops ids that several of them report
        // and sorts the rest.
        extension->GetRuleDefectIds(ids, Qorx::WideStringView(wide), Qorx::WideStringView());
    }
    return std::set<int>(ids.begin(), ids.end());
}

}  // namespace

std::string CatalogueTextTag(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.back() != ')') {
        return {};
    }
    const std::size_t open = text.rfind('(');
    if (open == std::string_view::npos) {
        return {};
    }
    const std::string_view tag = text.substr(open + 1, text.size() - open - 2);
    const std::size_t dot = tag.find('.');
    // The tag needs letters, a dot and one to nine digits: "see (bounds.2)  " gives "bounds.2".
    // "(bounds)" gives empty, and so does "(a.b.3)", because the first dot splits it and "b.3" is
    // not all digits.
    if (dot == 0 || dot == std::string_view::npos || !IsDigits(tag.substr(dot + 1))) {
        return {};
    }
    for (char c : tag.substr(0, dot)) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return {};
        }
    }
    return std::string(tag);
}

RuleNames::RuleNames(const DefectCatalogue& catalogue,
                     const std::vector<Qorx::AnalysisExtension*>& extensions)
    : extensions_(extensions) {
    for (const DefectDefinition& defect : catalogue.defects) {
        catalogued_.insert(defect.id);
        std::string tag = CatalogueTextTag(defect.text);
        if (!tag.empty()) {
            profiles_.insert(tag.substr(0, tag.find('.')));
            tags_[tag].insert(defect.id);
            tagOf_[defect.id] = std::move(tag);
        }
    }
    for (const std::string& profile : profiles_) {
        for (int id : AskExtensions(extensions_, profile)) {
            registered_.insert(id);
        }
    }
    for (int id : catalogued_) {
        // The const ids are whatever the catalogue holds that no profile query returned.
        if (registered_.count(id) == 0) {
            constIds_.insert(id);
        }
    }
}

std::optional<std::set<int>> RuleNames::Resolve(std::string_view name) const {
    if (name == "*") {
        return registered_;
    }
    if (name == "const") {
        return constIds_;
    }
    // A decimal id must be in the catalogue; an extension is not asked about it.
    if (IsDigits(name)) {
        const int id = std::stoi(std::string(name));
        if (catalogued_.count(id) == 0) {
            return std::nullopt;
        }
        return std::set<int>{id};
    }
    if (auto tag = tags_.find(name); tag != tags_.end()) {
        return tag->second;
    }
    if (name.empty()) {
        return std::nullopt;
    }
    std::set<int> ids = AskExtensions(extensions_, name);
    if (ids.empty()) {
        return std::nullopt;
    }
    return ids;
}

std::string RuleNames::GetTag(int id) const {
    auto found = tagOf_.find(id);
    return found != tagOf_.end() ? found->second : std::string();
}

}  // namespace Qor::Host
