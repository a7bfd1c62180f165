#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Qor::Host {

class RuleNames;

// The defects a run reports, from a comma-separated list of names (see
// RuleNames) each optionally preceded by '-' to remove it. The entries apply
// in order. A list with at least one entry that adds starts from nothing, so
// "--checks=bounds" reports only the bounds profile; a list of removals only
// starts from every registered defect ("-26494,-type.6"). Blanks around
// entries and empty entries are ignored. An unknown name gives nullopt and
// `error` "unknown check 'NAME'".
std::optional<std::set<int>> ParseRuleSelection(std::string_view list, const RuleNames& names,
                                                std::string& error);

}  // namespace Qor::Host
