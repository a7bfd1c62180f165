#include "host/findings/SourceFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/findings/Finding.h"

namespace Qor::Host {

SourceFiles::File& SourceFiles::Load(const std::string& path) {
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

const CommentSuppressions& SourceFiles::GetSuppressions(const std::string& path) {
    File& file = Load(path);
    if (!file.suppressions) {
        file.suppressions =
            std::make_unique<CommentSuppressions>(CommentSuppressions::Parse(file.text, resolve_));
    }
    return *file.suppressions;
}

std::size_t RemoveCommentSuppressed(std::vector<Finding>& findings, SourceFiles& sources) {
    const std::size_t before = findings.size();
    findings.erase(
        std::remove_if(
            findings.begin(), findings.end(),
            [&sources](const Finding& finding) {
                return sources.GetSuppressions(finding.file).IsSuppressed(finding.line, finding.id);
            }),
        findings.end());
    return before - findings.size();
}

}  // namespace Qor::Host
