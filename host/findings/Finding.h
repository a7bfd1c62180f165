#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace Qor::Host {

// A stretch of one file, from (beginLine, beginColumn) to one past the last
// character at (endLine, endColumn); lines and columns from 1. All 0: unknown.
struct SourceSpan {
    std::uint64_t beginLine = 0;
    std::uint64_t beginColumn = 0;
    std::uint64_t endLine = 0;
    std::uint64_t endColumn = 0;

    bool IsKnown() const { return beginLine != 0; }
    friend auto operator<=>(const SourceSpan&, const SourceSpan&) = default;
    friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// A point in a source file.
struct SourcePoint {
    std::string file;  // empty: none
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    friend auto operator<=>(const SourcePoint&, const SourcePoint&) = default;
    friend bool operator==(const SourcePoint&, const SourcePoint&) = default;
};

// One step of the path that explains a finding: a place and what happens there.
struct PathStep {
    SourcePoint point;
    std::string message;

    friend auto operator<=>(const PathStep&, const PathStep&) = default;
    friend bool operator==(const PathStep&, const PathStep&) = default;
};

// One finding as the command reports it: where, which defect, what text.
// `file` is the path as the front end recorded it (absolute); `message` is the
// checker's message in UTF-8 (the host may put the code it names in the
// user's own words).
//
// (line, column) is the point the finding names: the operator, the cast, the
// declared name. When the host found the code that raised the finding,
// `region` spans it in `file`, `subject` spans the code the message names
// (when it names one), and `spelling` is where that code is written when it
// comes from the body of a user's macro. Otherwise the point is the reported
// node's and the spans are unknown.
struct Finding {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    int id = 0;
    std::string message;
    // The edits that fix it, as the checker gave them (UTF-8; empty: none).
    std::string codeEdits = {};
    SourceSpan region{};
    SourceSpan subject{};
    SourcePoint spelling{};
    // Why the finding holds, in order (26494: from the local's declaration to
    // where it is found unwritten; 26495: the constructor's path that leaves
    // the member unwritten); empty when the host has none.
    std::vector<PathStep> path{};

    // The report order: file, line, column, id, then message.
    friend auto operator<=>(const Finding&, const Finding&) = default;
    friend bool operator==(const Finding&, const Finding&) = default;
};

// Merges the findings of several functions into report order. Each group is
// what the checkers reported for one function.
//
// A finding with a known region is one per place: findings of one id at the
// same point and region are one, whichever function, instantiation or
// constructor they came from and whatever their messages (the first in report
// order is kept). A finding without a region (placed at its node only) is
// merged only with identical findings from other groups, as several
// translation units or instantiations of one template produce them; identical
// findings within one group (two pointer operations in one statement) stay as
// many as that group reported. Takes the groups to move the findings out.
std::vector<Finding> MergeFunctionFindings(std::vector<std::vector<Finding>> groups);

}  // namespace Qor::Host
