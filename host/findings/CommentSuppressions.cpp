#include "host/findings/CommentSuppressions.h"

#include <limits>
#include <string>

namespace Qor::Host {
namespace {

enum class Marker { Line, NextLine, Begin, End };

struct Found {
    Marker marker;
    bool hasList;
    std::string list;  // the text between the parentheses
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Collects every marker on one line in order. The search resumes after each marker and its list,
// so text inside a list is not searched again.
std::vector<Found> FindMarkers(std::string_view line) {
    static constexpr std::string_view kNolint = "NOLINT";
    std::vector<Found> found;
    for (std::size_t at = line.find(kNolint); at != std::string_view::npos;
         at = line.find(kNolint, at)) {
        at += kNolint.size();
        Marker marker = Marker::Line;
        for (auto [word, kind] : {std::pair{std::string_view("NEXTLINE"), Marker::NextLine},
                                  std::pair{std::string_view("BEGIN"), Marker::Begin},
                                  std::pair{std::string_view("END"), Marker::End}}) {
            if (line.substr(at, word.size()) == word) {
                marker = kind;
                at += word.size();
                break;
            }
        }
        Found item{marker, false, {}};
        // A '(' with no later ')' on the line is ignored, and the marker then has no list and
        // covers all ids.
        if (at < line.size() && line[at] == '(') {
            const std::size_t close = line.find(')', at);
            if (close != std::string_view::npos) {
                item.hasList = true;
                item.list = std::string(line.substr(at + 1, close - at - 1));
                at = close + 1;
            }
        }
        found.push_back(std::move(item));
    }
    return found;
}

}  // namespace

CommentSuppressions CommentSuppressions::Parse(std::string_view text, const NameResolver& resolve) {
    auto scopeOf = [&resolve](const Found& found) {
        Scope scope;
        if (!found.hasList) {
            scope.all = true;
            return scope;
        }
        std::string_view list = found.list;
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view name = Trim(list.substr(0, comma));
            if (name == "*") {
                scope.all = true;
            } else if (!name.empty()) {
                if (std::optional<std::set<int>> ids = resolve(name)) {
                    scope.ids.insert(ids->begin(), ids->end());
                }
            }
            if (comma == std::string_view::npos) {
                break;
            }
            list.remove_prefix(comma + 1);
        }
        return scope;
    };

    CommentSuppressions result;
    struct Open {
        std::uint64_t line;
        bool hasList;
        std::string list;
    };
    std::vector<Open> open;
    std::uint64_t number = 1;
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.find("NOLINT") != std::string_view::npos) {
            for (const Found& found : FindMarkers(line)) {
                switch (found.marker) {
                    case Marker::Line:
                        result.lines_[number].push_back(scopeOf(found));
                        break;
                    case Marker::NextLine:
                        result.lines_[number + 1].push_back(scopeOf(found));
                        break;
                    case Marker::Begin:
                        open.push_back(Open{number, found.hasList, found.list});
                        break;
                    case Marker::End:
                        // An END closes the most recent open BEGIN whose list has the same trimmed
                        // text (not the same resolved ids). An END with no match is ignored.
                        for (auto it = open.rbegin(); it != open.rend(); ++it) {
                            if (it->hasList == found.hasList &&
                                Trim(it->list) == Trim(found.list)) {
                                // The range includes both marker lines and takes its scope from
                                // the END's list.
                                result.ranges_.push_back(Range{it->line, number, scopeOf(found)});
                                // std::next(it).base() is the forward iterator to the same element
                                // that it points at.
                                open.erase(std::next(it).base());
                                break;
                            }
                        }
                        break;
                }
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
        ++number;
    }
    // A BEGIN never closed covers every line from its own to the end of the text.
    for (const Open& begin : open) {
        result.ranges_.push_back(Range{begin.line, std::numeric_limits<std::uint64_t>::max(),
                                       scopeOf(Found{Marker::Begin, begin.hasList, begin.list})});
    }
    return result;
}

bool CommentSuppressions::IsSuppressed(std::uint64_t line, int id) const {
    // Markers for the line itself, including a NEXTLINE on the line above, are checked first, then
    // every range, each by a linear scan.
    if (auto found = lines_.find(line); found != lines_.end()) {
        for (const Scope& scope : found->second) {
            if (scope.Holds(id)) {
                return true;
            }
        }
    }
    for (const Range& range : ranges_) {
        if (line >= range.first && line <= range.last && range.scope.Holds(id)) {
            return true;
        }
    }
    return false;
}

}  // namespace Qor::Host
