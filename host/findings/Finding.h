#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace Qor::Host {

// One finding as the command reports it: where, which defect, what text.
// `file` is the path as the front end recorded it (absolute); `message` is the
// checker's message in UTF-8, exactly as reported.
struct Finding {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    int id = 0;
    std::string message;
    // The edits that fix it, as the checker gave them (UTF-8; empty: none).
    std::string codeEdits = {};

    // The report order: file, line, column, id, then message.
    friend auto operator<=>(const Finding&, const Finding&) = default;
    friend bool operator==(const Finding&, const Finding&) = default;
};

// Merges the findings of several functions into report order. Each group is
// what the checkers reported for one function. Identical findings (same file,
// line, column, id and message) from different groups, as several translation
// units or instantiations of one template produce them, are one; identical
// findings within one group (two pointer operations in one statement) stay as
// many as that group reported.
std::vector<Finding> MergeFunctionFindings(const std::vector<std::vector<Finding>>& groups);

}  // namespace Qor::Host
