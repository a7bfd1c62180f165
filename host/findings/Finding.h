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

    // The report order: file, line, column, id, then message.
    friend auto operator<=>(const Finding&, const Finding&) = default;
    friend bool operator==(const Finding&, const Finding&) = default;
};

// Sorts into report order and keeps one of each group of identical findings
// (same file, line, column, id and message), as several translation units or
// template instantiations produce them.
void SortAndDeduplicate(std::vector<Finding>& findings);

}  // namespace Qor::Host
