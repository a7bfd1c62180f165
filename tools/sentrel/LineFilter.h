#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qor::Sentrel {

// The lines of files findings are reported on (--line-filter, --diff).
//
// An entry names a file by a suffix of its path ("a.cpp" matches
// "/w/src/a.cpp" and "/w/src/ba.cpp") and lists closed line ranges; an entry
// without ranges means every line. The first entry whose name ends a path
// decides for that path; a path that no entry ends has no line reported.
class LineFilter {
public:
    using Range = std::pair<std::uint64_t, std::uint64_t>;  // first, last (inclusive)
    struct Entry {
        std::string name;
        std::vector<Range> lines;  // empty: every line
    };

    explicit LineFilter(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // Whether a finding at `line` of `file` is reported.
    bool Passes(std::string_view file, std::uint64_t line) const;
    // Whether some line of `file` is reported.
    bool Touches(std::string_view file) const;

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    const Entry* Decides(std::string_view file) const;

    std::vector<Entry> entries_;
};

// Reads the JSON form: [{"name":"a.cpp","lines":[[1,20],[30,31]]},{"name":"b.h"}].
// Nullopt with a one-line `error` for text that is not such an array (unknown
// keys, a range that is not two positive integers, nesting too deep).
std::optional<LineFilter> ParseLineFilter(std::string_view json, std::string& error);

}  // namespace Qor::Sentrel
