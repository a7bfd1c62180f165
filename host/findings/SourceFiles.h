#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/findings/CommentSuppressions.h"

namespace Qor::Host {

struct Finding;
struct SourceSpan;

// The analysed source files as the host reads them back for what findings
// need of their text: suppression comments and the line a finding is on.
// Each file is read once, when first asked for; a file that cannot be read
// counts as empty. Not for concurrent use.
class SourceFiles {
public:
    explicit SourceFiles(CommentSuppressions::NameResolver resolve)
        : resolve_(std::move(resolve)) {}

    // The text of line `line` (from 1) without its line end, or empty.
    std::string_view GetLine(const std::string& path, std::uint64_t line);
    // The text `span` covers (line ends included), or empty when the file
    // does not hold it.
    std::string_view GetText(const std::string& path, const SourceSpan& span);
    const CommentSuppressions& GetSuppressions(const std::string& path);

private:
    struct File {
        std::string text;
        std::vector<std::string_view> lines;
        std::unique_ptr<CommentSuppressions> suppressions;
    };
    File& Load(const std::string& path);

    CommentSuppressions::NameResolver resolve_;
    std::map<std::string, File> files_;
};

// Puts the code that findings' messages name in the user's own words: where a
// message quotes an expression as the checker printed it (26483, 26485) and
// the finding knows the span of that expression, the quote holds the spelled
// text of the span instead, whitespace runs collapsed to one space and cut
// after kMaxSpelledLength characters with "...". Other text stays as it is.
void SpellMessages(std::vector<Finding>& findings, SourceFiles& sources);
inline constexpr std::size_t kMaxSpelledLength = 60;

// Removes the findings that a suppression comment in their file covers and
// returns how many were removed.
std::size_t RemoveCommentSuppressed(std::vector<Finding>& findings, SourceFiles& sources);

}  // namespace Qor::Host
