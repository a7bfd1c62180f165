/*
 * Finds a rule page by defect id with a binary search over RulePages(), which depends on the pages
 * being sorted by id.
 */
#include "tools/sentrel/RulePages.h"

#include <algorithm>

namespace Qor::Sentrel {

const RulePage* FindRulePage(int id) {
    const std::span<const RulePage> pages = RulePages();
    const auto found =
        std::lower_bound(pages.begin(), pages.end(), id,
                         [](const RulePage& page, int wanted) { return page.id < wanted; });
    return found != pages.end() && found->id == id ? &*found : nullptr;
}

}  // namespace Qor::Sentrel
