#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace Qor::Host {

// The suppression comments of one source text, in the style of clang-tidy:
//
//   code;  // NOLINT                 suppresses every finding on its line
//   code;  // NOLINT(26482, type.5)  only the named ones (names as RuleNames)
//   // NOLINTNEXTLINE(...)           the same for the line after it
//   // NOLINTBEGIN(...)  ...  // NOLINTEND(...)
//                                    the lines from BEGIN to END; an END closes
//                                    the latest open BEGIN with the same list,
//                                    a BEGIN never closed holds to the end
//
// A missing list, an unclosed list or "*" in it means every finding. Names
// the resolver does not know (another tool's checks) are ignored. The marker
// is found anywhere in the line's text, as clang-tidy does.
class CommentSuppressions {
public:
    using NameResolver = std::function<std::optional<std::set<int>>(std::string_view name)>;

    CommentSuppressions() = default;
    // Lines are counted from 1 and end at '\n'.
    static CommentSuppressions Parse(std::string_view text, const NameResolver& resolve);

    bool IsSuppressed(std::uint64_t line, int id) const;
    bool IsEmpty() const { return lines_.empty() && ranges_.empty(); }

private:
    struct Scope {
        bool all = false;
        std::set<int> ids;
        bool Holds(int id) const { return all || ids.count(id) != 0; }
    };
    struct Range {
        std::uint64_t first;
        std::uint64_t last;
        Scope scope;
    };

    std::map<std::uint64_t, std::vector<Scope>> lines_;
    std::vector<Range> ranges_;
};

}  // namespace Qor::Host
