#pragma once

#include <span>
#include <string_view>

namespace Qor::Sentrel {

// A rule's documentation page (docs/rules/ID.md), built into the command.
struct RulePage {
    int id;                     // the defect id the page describes
    std::string_view markdown;  // the page as written, Markdown
};

// Every page, in id order. Generated at build time from docs/rules/.
std::span<const RulePage> RulePages();

// The page of defect `id`, or null when there is none.
const RulePage* FindRulePage(int id);

}  // namespace Qor::Sentrel
