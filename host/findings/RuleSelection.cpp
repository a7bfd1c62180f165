/*
 * Parses a comma-separated rule list in two passes. The first resolves every entry through
 * RuleNames and stops at the first unknown name. The second applies the entries in order to a
 * starting set, which depends on whether any entry adds.
 */
#include "host/findings/RuleSelection.h"

#include <vector>

#include "host/findings/RuleNames.h"

namespace Qor::Host {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<std::set<int>> ParseRuleSelection(std::string_view list, const RuleNames& names,
                                                std::string& error) {
    struct Entry {
        bool remove;
        std::set<int> ids;
    };
    std::vector<Entry> entries;
    bool adds = false;
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view item = Trim(list.substr(0, comma));
        if (!item.empty()) {
            const bool remove = item.front() == '-';
            // Trimmed again, so "- bounds" names "bounds". A lone "-" resolves nothing and gives
            // the unknown-check error.
            const std::string_view name = Trim(remove ? item.substr(1) : item);
            std::optional<std::set<int>> ids = names.Resolve(name);
            if (!ids) {
                error = "unknown check '" + std::string(name) + "'";
                return std::nullopt;
            }
            adds = adds || !remove;
            entries.push_back(Entry{remove, std::move(*ids)});
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    // "bounds,-26482" starts empty, adds the profile, then removes 26482. "-26482" or an empty
    // list starts from every registered id.
    std::set<int> selected = adds ? std::set<int>() : names.GetRegisteredIds();
    for (const Entry& entry : entries) {
        for (int id : entry.ids) {
            if (entry.remove) {
                selected.erase(id);
            } else {
                selected.insert(id);
            }
        }
    }
    return selected;
}

}  // namespace Qor::Host
