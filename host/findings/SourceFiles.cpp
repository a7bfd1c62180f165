/*
 * Caches each analysed file's text, split into lines, the first time any query names it. Findings'
 * needs are answered from that cache: a line, the text under a span, and the file's suppression
 * comments, parsed on first request. SpellMessages and RemoveCommentSuppressed go through these
 * queries to rewrite quoted expressions and to drop suppressed findings.
 */
#include "host/findings/SourceFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/findings/Finding.h"

namespace Qor::Host {

SourceFiles::File& SourceFiles::Load(const std::string& path) {
    // std::map keeps each File at one address, so the views in `lines` and the references returned
    // stay valid as other files load.
    auto [it, added] = files_.try_emplace(path);
    File& file = it->second;
    if (added) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            file.text = text.str();
        }
        std::string_view rest = file.text;
        // Lines are views into file.text, which is not changed afterwards. "a\r\n\nb\n" gives "a",
        // "" and "b": a final newline adds no empty line.
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            file.lines.push_back(line);
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
    }
    return file;
}

std::string_view SourceFiles::GetLine(const std::string& path, std::uint64_t line) {
    const File& file = Load(path);
    if (line == 0 || line > file.lines.size()) {
        return {};
    }
    return file.lines[line - 1];
}

std::string_view SourceFiles::GetText(const std::string& path, const SourceSpan& span) {
    const File& file = Load(path);
    if (!span.IsKnown() || span.endLine < span.beginLine || span.endLine > file.lines.size()) {
        return {};
    }
    const std::string_view first = file.lines[span.beginLine - 1];
    const std::string_view last = file.lines[span.endLine - 1];
    if (span.beginColumn == 0 || span.beginColumn - 1 > first.size() || span.endColumn == 0 ||
        span.endColumn - 1 > last.size()) {
        return {};
    }
    // Offsets from the start of the text. Columns count from 1 and the end is exclusive, so on the
    // line "  int x;" the span from column 3 to column 8 covers "int x". Across lines, the line
    // ends between them are included.
    const std::size_t begin =
        static_cast<std::size_t>(first.data() - file.text.data()) + span.beginColumn - 1;
    const std::size_t end =
        static_cast<std::size_t>(last.data() - file.text.data()) + span.endColumn - 1;
    if (end < begin) {
        return {};
    }
    return std::string_view(file.text).substr(begin, end - begin);
}

const CommentSuppressions& SourceFiles::GetSuppressions(const std::string& path) {
    File& file = Load(path);
    if (!file.suppressions) {
        // Parsed once per file and kept, so later findings in the same file reuse it.
        file.suppressions =
            std::make_unique<CommentSuppressions>(CommentSuppressions::Parse(file.text, resolve_));
    }
    return *file.suppressions;
}

namespace {

// The quote of each message that names an expression: the text before it and
// the text after it.
struct Quote {
    int id;
    std::string_view before;
    std::string_view after;
};
constexpr Quote kQuotes[] = {
    {26483, "of variable '", "'. Only index"},
    {26485, "Expression '", "': No array"},
};

std::string Collapsed(std::string_view text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // Whitespace only marks that a space is due before the next visible character, so
            // leading and trailing runs add nothing.
            space = !out.empty();
            continue;
        }
        if (space) {
            out.push_back(' ');
            space = false;
        }
        out.push_back(c);
    }
    if (out.size() > kMaxSpelledLength) {
        // Not inside a UTF-8 sequence.
        std::size_t cut = kMaxSpelledLength;
        // Steps back off UTF-8 continuation bytes so the cut falls on a sequence's first byte and
        // the kept prefix holds only whole characters.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        out.resize(cut);
        out += "...";
    }
    return out;
}

}  // namespace

void SpellMessages(std::vector<Finding>& findings, SourceFiles& sources) {
    for (Finding& finding : findings) {
        if (!finding.subject.IsKnown()) {
            continue;
        }
        for (const Quote& quote : kQuotes) {
            if (quote.id != finding.id) {
                continue;
            }
            const std::size_t open = finding.message.find(quote.before);
            if (open == std::string::npos) {
                break;
            }
            const std::size_t from = open + quote.before.size();
            const std::size_t close = finding.message.find(quote.after, from);
            const std::string spelled = Collapsed(sources.GetText(finding.file, finding.subject));
            // A message without the expected wording, or a span that yields no text, keeps its
            // wording.
            if (close == std::string::npos || spelled.empty()) {
                break;
            }
            // Replaces only the text between the two markers: "Expression 'p[ 1 ]': No array" over
            // source "p[1]" becomes "Expression 'p[1]': No array".
            finding.message.replace(from, close - from, spelled);
        }
    }
}

std::size_t RemoveCommentSuppressed(std::vector<Finding>& findings, SourceFiles& sources) {
    const std::size_t before = findings.size();
    findings.erase(
        std::remove_if(
            findings.begin(), findings.end(),
            [&sources](const Finding& finding) {
                // Looked up by the finding's file and line, so each file's suppressions are parsed
                // at most once across the whole removal.
                return sources.GetSuppressions(finding.file).IsSuppressed(finding.line, finding.id);
            }),
        findings.end());
    return before - findings.size();
}

}  // namespace Qor::Host
