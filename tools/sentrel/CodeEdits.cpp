/*
 * Splits a finding's code-edit text into CodeEdit values, one per well-formed line, and drops
 * every other line.
 */
#include "tools/sentrel/CodeEdits.h"

#include <charconv>

namespace Qor::Sentrel {
namespace {

// Accepts only a field made wholly of decimal digits with a value above zero: "12" passes, while
// "0", "", "12a" and "-3" fail.
bool ReadNumber(std::string_view text, std::uint64_t& number) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && number > 0;
}

}  // namespace

std::vector<CodeEdit> ParseCodeEdits(std::string_view text) {
    std::vector<CodeEdit> edits;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        std::string_view fields[4];
        std::size_t count = 0;
        // Only the first three tabs split the line, so the text field keeps any further tabs:
        // "/a.cc\t3\t5\tx\ty" gives text "x\ty".
        for (; count < 3; ++count) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                break;
            }
            fields[count] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        fields[3] = line;
        CodeEdit edit;
        // A line with fewer than three tabs, a relative path or a bad number is skipped without
        // any message.
        if (count != 3 || fields[0].empty() || fields[0].front() != '/' ||
            !ReadNumber(fields[1], edit.line) || !ReadNumber(fields[2], edit.column)) {
            continue;
        }
        edit.file = std::string(fields[0]);
        edit.text = std::string(fields[3]);
        edits.push_back(std::move(edit));
    }
    return edits;
}

}  // namespace Qor::Sentrel
