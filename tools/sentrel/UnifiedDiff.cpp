/*
 * Turns unified diff text into a LineFilter of added new-file line numbers. Outside a hunk,
 * ParseUnifiedDiff notes "+++" paths through NewPath and starts hunks through ParseHunkHeader.
 * Inside a hunk it counts lines down against the header's counts, so body lines are never taken
 * for headers. Added lines merge into runs, and files keep the order of their first "+++" line.
 */
#include "tools/sentrel/UnifiedDiff.h"

#include <charconv>
#include <cstdint>
#include <map>

namespace Qor::Sentrel {
namespace {

struct HunkHeader {
    // Counts default to 1 because the header may omit ",B" or ",D"; the old start is checked but
    // not kept, as only new line numbers are recorded.
    std::uint64_t oldCount = 1;
    std::uint64_t newStart = 0;
    std::uint64_t newCount = 1;
};

// Reads a decimal number at the front of `text` and removes it.
std::optional<std::uint64_t> TakeNumber(std::string_view& text) {
    std::uint64_t value = 0;
    // On success the digits are consumed; no digit at the front, or a value that overflows 64
    // bits, leaves text as it was and yields nullopt.
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// "@@ -A[,B] +C[,D] @@[ section]".
std::optional<HunkHeader> ParseHunkHeader(std::string_view line) {
    // For "@@ -3 +5,2 @@" the old count stays 1, newStart becomes 5 and newCount 2.
    HunkHeader header;
    if (!line.starts_with("@@ -")) {
        return std::nullopt;
    }
    line.remove_prefix(4);
    if (!TakeNumber(line)) {
        return std::nullopt;
    }
    if (line.starts_with(",")) {
        line.remove_prefix(1);
        std::optional<std::uint64_t> count = TakeNumber(line);
        if (!count) {
            return std::nullopt;
        }
        header.oldCount = *count;
    }
    if (!line.starts_with(" +")) {
        return std::nullopt;
    }
    line.remove_prefix(2);
    std::optional<std::uint64_t> start = TakeNumber(line);
    if (!start) {
        return std::nullopt;
    }
    header.newStart = *start;
    if (line.starts_with(",")) {
        line.remove_prefix(1);
        std::optional<std::uint64_t> count = TakeNumber(line);
        if (!count) {
            return std::nullopt;
        }
        header.newCount = *count;
    }
    if (!line.starts_with(" @@")) {
        return std::nullopt;
    }
    return header;
}

// The path of a "+++ " line: git quotes names with unusual bytes ("\"b/a\\tb\"")
// and plain diff follows the name with a tab and a time.
std::string NewPath(std::string_view text) {
    std::string path;
    if (text.starts_with("\"")) {
        for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] != '\\' || i + 1 >= text.size()) {
                path.push_back(text[i]);
                continue;
            }
            // Reached only when a character follows the backslash, so the index stays in range; a
            // lone trailing backslash was pushed as is above.
            const char escaped = text[++i];
            if (escaped >= '0' && escaped <= '7') {
                int value = 0;
                for (int digits = 0;
                     digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                     ++digits, ++i) {
                    value = value * 8 + (text[i] - '0');
                }
                // The digit loop stops one past the last octal digit and the outer ++i would skip
                // another character, so step back once; "\12" yields 1*8+2, the byte 10.
                --i;
                path.push_back(static_cast<char>(value));
            } else {
                static constexpr std::string_view kFrom = "abfnrtv";
                static constexpr std::string_view kTo = "\a\b\f\n\r\t\v";
                const std::size_t at = kFrom.find(escaped);
                path.push_back(at == std::string_view::npos ? escaped : kTo[at]);
            }
        }
    } else {
        // Unquoted names end at the first tab, dropping the time that plain diff appends.
        path = std::string(text.substr(0, text.find('\t')));
    }
    if (path.starts_with("b/")) {
        path.erase(0, 2);
    }
    return path;
}

}  // namespace

std::optional<LineFilter> ParseUnifiedDiff(std::string_view diff, std::string& error) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<LineFilter::Range>> added;
    // Nullopt until the first "+++" line, so a hunk before it can be reported; an empty string for
    // /dev/null means added lines are not recorded.
    std::optional<std::string> file;  // the current file; empty: removed
    bool sawFile = false;
    bool sawText = false;
    HunkHeader hunk;
    std::uint64_t oldLeft = 0;
    std::uint64_t newLeft = 0;
    std::uint64_t newLine = 0;
    std::uint64_t number = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(number) + ": " + reason;
        return std::nullopt;
    };
    while (!diff.empty()) {
        const std::size_t end = diff.find('\n');
        std::string_view line = diff.substr(0, end);
        diff = end == std::string_view::npos ? std::string_view() : diff.substr(end + 1);
        ++number;
        // While either count is nonzero the line belongs to the hunk body, even if it starts with
        // "+++" or "@@".
        if (oldLeft != 0 || newLeft != 0) {
            const char kind = line.empty() ? ' ' : line[0];
            if (kind == '\\') {
                continue;  // "\ No newline at end of file"
            }
            // Context takes a line from both counts, removal only from the old and addition only
            // from the new; a count already at zero, or any other first character, means the body
            // outran its header.
            if ((kind == ' ' && (oldLeft == 0 || newLeft == 0)) || (kind == '-' && oldLeft == 0) ||
                (kind == '+' && newLeft == 0) || (kind != ' ' && kind != '-' && kind != '+')) {
                return fail("the hunk is shorter than its header says");
            }
            if (kind != '+') {
                --oldLeft;
            }
            if (kind != '-') {
                if (kind == '+' && !file->empty()) {
                    std::vector<LineFilter::Range>& ranges = added[*file];
                    if (!ranges.empty() && ranges.back().second + 1 == newLine) {
                        ranges.back().second = newLine;
                    } else {
                        ranges.emplace_back(newLine, newLine);
                    }
                }
                --newLeft;
                ++newLine;
            }
            continue;
        }
        if (line.ends_with("\r")) {
            line.remove_suffix(1);
        }
        // Whitespace-only lines do not count as text, so blank input is an empty diff rather than
        // an error.
        if (line.find_first_not_of(" \t") != std::string_view::npos) {
            sawText = true;
        }
        if (line.starts_with("+++ ")) {
            std::string path = NewPath(line.substr(4));
            if (path.empty()) {
                return fail("no file name after \"+++\"");
            }
            if (path == "/dev/null") {
                path.clear();
            } else if (!path.starts_with("/")) {
                path.insert(0, "/");
            }
            // A file seen again keeps its first place in order; added[path] creates its empty list
            // so the final pass finds it.
            if (!path.empty() && !added.contains(path)) {
                order.push_back(path);
                added[path];
            }
            file = std::move(path);
            sawFile = true;
        } else if (line.starts_with("@@")) {
            if (!file) {
                return fail("a hunk before any \"+++\" line");
            }
            const std::optional<HunkHeader> header = ParseHunkHeader(line);
            if (!header) {
                return fail("malformed hunk header (expected \"@@ -A,B +C,D @@\")");
            }
            hunk = *header;
            oldLeft = hunk.oldCount;
            newLeft = hunk.newCount;
            newLine = hunk.newStart;
        }
    }
    if (oldLeft != 0 || newLeft != 0) {
        return fail("the diff ends inside a hunk");
    }
    if (sawText && !sawFile) {
        error = "not a unified diff: no \"+++\" line";
        return std::nullopt;
    }
    std::vector<LineFilter::Entry> entries;
    for (std::string& path : order) {
        std::vector<LineFilter::Range>& ranges = added[path];
        if (!ranges.empty()) {
            entries.push_back({std::move(path), std::move(ranges)});
        }
    }
    return LineFilter(std::move(entries));
}

}  // namespace Qor::Sentrel
