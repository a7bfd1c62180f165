/*
 * Parses setting text as flags, numbers, number sets and ';'-separated lists. Numbers and flag
 * names share one reader, ParseNumberOrFlagName, which tries a decimal first and otherwise looks
 * the name up among the setting's registered flag names. ParseNumberText and ParseNumberSetText
 * check the text around what it reads. SplitListText can replace "@file" items with the file's
 * lines, against one byte budget shared by every file of a call. Malformed input raises
 * ValueError.
 */
#include "cfg/configuration/ValueText.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "cfg/configuration/CaseInsensitive.h"
#include "cfg/configuration/Registry.h"
#include "utility/ValueError.h"

namespace Qor::Configuration {

using Utility::ValueError;

namespace {

// The C-locale white-space set, tested without consulting any locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsFlagNameChar(char c) {
    // '-' is not a flag-name character, so "low-high" splits into a range at it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '&';
}

void SkipSpaces(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal number at `pos` (optional sign, then digits). Nothing, and `pos`
// unchanged, when there are no digits.
std::optional<std::int64_t> ReadDecimal(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // A sign with no digit after it leaves `pos` at the sign, so the flag-name reader then finds
    // no name and reports that.
    if (at >= text.size() || !IsDigit(text[at])) {
        return std::nullopt;
    }
    // Accumulate the magnitude as unsigned; the negative limit is one larger.
    constexpr std::uint64_t kPositiveLimit = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t limit = negative ? kPositiveLimit + 1 : kPositiveLimit;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    while (at < text.size() && IsDigit(text[at])) {
        auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Checked before multiplying, so the value never wraps. Worked for a positive number:
        // after 922337203685477580, the digit 7 still fits, because (limit - 7) / 10 equals it,
        // but the digit 8 does not.
        if (magnitude > (limit - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
        ++at;
    }
    if (overflow) {
        throw ValueError("Number out of range in " + Quoted(text));
    }
    pos = at;
    if (negative) {
        // A magnitude of 2^63 has no positive int64 to negate, so the minimum is returned
        // directly.
        return magnitude == kPositiveLimit + 1 ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

void ReadResponseFile(const std::string& name, std::vector<std::string>& items,
                      std::size_t& budget) {
    auto cannotOpen = [&] { return ValueError("Cannot open response file " + Quoted(name)); };
    // An embedded NUL would cut the name short when the file is opened, so a different file would
    // be read.
    if (name.find('\0') != std::string::npos) {
        throw cannotOpen();
    }
    // Only regular files: a FIFO or terminal would block, a device may never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(name), error) || error) {
        throw cannotOpen();
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        throw cannotOpen();
    }
    std::string content;
    char buffer[1 << 16];
    // read reports failure on the last, partial chunk, but gcount still holds its bytes; the loop
    // ends at the next read, which gets none.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        auto got = static_cast<std::size_t>(file.gcount());
        // `budget` is shared with the other response files of the same list and is checked before
        // subtracting, so it never wraps.
        if (got > budget) {
            throw ValueError("Response file " + Quoted(name) + " is too large");
        }
        budget -= got;
        content.append(buffer, got);
    }
    std::size_t start = 0;
    // Lines are kept as they are: they are not trimmed, "@" items in them are not expanded, and
    // empty lines become empty items. A final newline does not add an empty item.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::size_t next = end == std::string::npos ? content.size() : end + 1;
        if (end == std::string::npos) {
            end = content.size();
        }
        if (end > start && content[end - 1] == '\r') {
            --end;
        }
        // Each item costs its text and its string object: a file of empty
        // lines must not grow the list beyond the budget either.
        if (budget < sizeof(std::string)) {
            throw ValueError("Response file " + Quoted(name) + " is too large");
        }
        budget -= sizeof(std::string);
        items.emplace_back(content, start, end - start);
        start = next;
    }
}

}  // namespace

std::optional<bool> ParseBoolText(std::string_view text) {
    // There is no trimming, so " 1" is neither false nor true.
    if (text.empty() || text == "0" || EqualsIgnoreCase(text, "false") ||
        EqualsIgnoreCase(text, "no")) {
        return false;
    }
    if (text == "1" || EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "yes")) {
        return true;
    }
    return std::nullopt;
}

std::int64_t ParseNumberOrFlagName(std::string_view text, std::size_t& pos,
                                   std::string_view setting) {
    SkipSpaces(text, pos);
    // Digits are read as a number first, so "2fast" yields 2 and leaves "fast" for the caller to
    // reject.
    if (auto number = ReadDecimal(text, pos)) {
        return *number;
    }
    std::size_t start = pos;
    // At most kMaxFlagNameLength characters are taken; a longer name leaves a flag-name character
    // behind, which both callers reject.
    while (pos < text.size() && pos - start < kMaxFlagNameLength && IsFlagNameChar(text[pos])) {
        ++pos;
    }
    std::string_view name = text.substr(start, pos - start);
    if (name.empty()) {
        throw ValueError("Expected number or flag name starting at " + Quoted(text.substr(start)));
    }
    const FlagNameMap* flags = FindFlagNames(setting);
    if (flags == nullptr) {
        throw ValueError("No flag names have been associated with " + std::string(setting));
    }
    // The map's ordering compares names without regard to case.
    auto it = flags->find(name);
    if (it == flags->end()) {
        throw ValueError("Unknown flag name " + std::string(name) + " for " + std::string(setting));
    }
    return it->second;
}

std::int64_t ParseNumberText(std::string_view text, std::string_view setting) {
    // Only a fully empty text means 0; a text of spaces fails, because no number or name follows
    // them.
    if (text.empty()) {
        return 0;
    }
    std::size_t pos = 0;
    std::int64_t number = ParseNumberOrFlagName(text, pos, setting);
    // Leading spaces are skipped but trailing ones are not, so "5 " throws.
    if (pos != text.size()) {
        throw ValueError("Unexpected character in number " + Quoted(text));
    }
    return number;
}

NumberSet ParseNumberSetText(std::string_view text, std::string_view setting) {
    NumberSet numbers;
    std::size_t pos = 0;
    // Worked: "1-3, 7;" adds the ranges 1..3 and 7..7 and ends at the trailing ';', while "1;;2"
    // fails at the second ';'.
    for (;;) {
        SkipSpaces(text, pos);
        if (pos >= text.size()) {
            break;
        }
        std::int64_t first = ParseNumberOrFlagName(text, pos, setting);
        std::int64_t last = first;
        SkipSpaces(text, pos);
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
            // The upper bound may itself be negative, so "-5--2" is the range -5..-2.
            last = ParseNumberOrFlagName(text, pos, setting);
            if (last < first) {
                throw ValueError("Invalid subrange in " + Quoted(text));
            }
            SkipSpaces(text, pos);
        }
        numbers.AddRange(first, last);
        if (pos >= text.size()) {
            break;
        }
        if (text[pos] != ';' && text[pos] != ',') {
            throw ValueError("Expected ';' or '-' after number in " + Quoted(text));
        }
        ++pos;
    }
    return numbers;
}

std::vector<std::string> SplitListText(std::string_view text, bool expandResponseFiles) {
    std::vector<std::string> items;
    std::size_t budget = kMaxResponseFileBytes;
    std::size_t start = 0;
    // `<=` lets the piece after the last ';' be read even when it is empty; start then passes the
    // end and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        // Only empty pieces are dropped. A piece of spaces is tested before trimming and becomes
        // an empty item, so "a; ;b" gives "a", "" and "b".
        if (piece.empty()) {
            continue;
        }
        std::string_view item = Trim(piece);
        // The name after '@' is used as written, so a lone "@" names the empty path and fails to
        // open.
        if (expandResponseFiles && !item.empty() && item.front() == '@') {
            ReadResponseFile(std::string(item.substr(1)), items, budget);
        } else {
            items.emplace_back(item);
        }
    }
    return items;
}

}  // namespace Qor::Configuration
