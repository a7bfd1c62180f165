/*
 * Renders findings as compiler-style text, building each finding's block in one reused string and
 * writing it with a single call. Two RelativePaths caches turn file names into base-relative ones:
 * one for the finding's own location and one for its notes. This way a note in another file does
 * not evict the cached path of the finding's file.
 */
#include "tools/sentrel/TextOutput.h"

#include <charconv>
#include <cstdint>

#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {
namespace {

// Twenty-four characters hold any 64-bit decimal value with its sign; the written text ends at the
// returned pointer, so no terminator is needed.
template <typename Integer>
void AppendNumber(std::string& line, Integer value) {
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, written.ptr);
}

// Paths relative to the base, worked out once per file in a row of findings.
class RelativePaths {
public:
    explicit RelativePaths(const std::string& base) : base_(base) {}

    // Only the last file is remembered: a run of findings in one file calls RelativeTo once, and a
    // different file replaces the cache.
    const std::string& Of(const std::string& file) {
        if (!known_ || file != file_) {
            file_ = file;
            relative_ = RelativeTo(file, base_);
            known_ = true;
        }
        return relative_;
    }

private:
    // Held by reference, so the base string must outlive this object.
    const std::string& base_;
    bool known_ = false;
    std::string file_;
    std::string relative_;
};

void AppendPoint(std::string& line, const std::string& path, std::uint64_t row,
                 std::uint64_t column) {
    line += path;
    line += ':';
    AppendNumber(line, row);
    line += ':';
    AppendNumber(line, column);
}

}  // namespace

void WriteTextFindings(std::ostream& out, const std::vector<Host::Finding>& findings,
                       const std::string& base, const std::vector<bool>& isError) {
    RelativePaths paths(base);
    RelativePaths notePaths(base);
    std::string text;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Host::Finding& finding = findings[i];
        text.clear();
        AppendPoint(text, paths.Of(finding.file), finding.line, finding.column);
        // A finding past the end of isError, which means every finding when it is empty, prints as
        // a warning.
        text += i < isError.size() && isError[i] ? ": error: " : ": warning: ";
        text += finding.message;
        text += " [";
        AppendNumber(text, finding.id);
        text += "]\n";
        if (!finding.spelling.file.empty()) {
            AppendPoint(text, notePaths.Of(finding.spelling.file), finding.spelling.line,
                        finding.spelling.column);
            text += ": note: ";
            text += kMacroSpellingNote;
            text += '\n';
        }
        for (const Host::PathStep& step : finding.path) {
            AppendPoint(text, notePaths.Of(step.point.file), step.point.line, step.point.column);
            text += ": note: ";
            text += step.message;
            text += '\n';
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

}  // namespace Qor::Sentrel
