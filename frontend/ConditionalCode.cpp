/*
 * Collects the lines of a function body's text that lie inside #if, #ifdef or #ifndef blocks, and
 * answers whether a name occurs in them as a whole identifier. The constructor cuts the body out
 * of the file buffer, splits it at newlines and follows the nesting depth by directive. It keeps
 * string views into that buffer, so they stay valid only while the SourceManager's buffer does.
 */
#include "frontend/ConditionalCode.h"

#include <cctype>

#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

namespace Qor::FrontEnd {
namespace {

// Letters, digits, '_' and '$' count; the cast to unsigned char keeps isalnum defined for bytes
// above 127.
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// The directive of a line (`if`, `ifdef`, `endif`, ...), or empty.
std::string_view Directive(std::string_view line) {
    // Blanks are allowed before and after the '#', so "  #  ifdef X" yields "ifdef"; a line
    // holding only '#' yields empty.
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos) {
        return {};
    }
    std::size_t end = at;
    while (end < line.size() && IsIdentifierChar(line[end])) {
        ++end;
    }
    return line.substr(at, end - at);
}

}  // namespace

ConditionalCode::ConditionalCode(const clang::SourceManager& sources, const clang::Stmt* body) {
    if (body == nullptr) {
        return;
    }
    const clang::SourceLocation begin = body->getBeginLoc();
    const clang::SourceLocation end = body->getEndLoc();
    // Offsets are only comparable within one file, and a macro location has no place in the
    // buffer's text.
    if (begin.isInvalid() || end.isInvalid() || begin.isMacroID() || end.isMacroID() ||
        sources.getFileID(begin) != sources.getFileID(end)) {
        return;
    }
    const unsigned from = sources.getFileOffset(begin);
    const unsigned to = sources.getFileOffset(end);
    bool invalid = false;
    const llvm::StringRef buffer = sources.getBufferData(sources.getFileID(begin), &invalid);
    if (invalid || to < from || to >= buffer.size()) {
        return;
    }
    const std::string_view text(buffer.data() + from, to - from);
    int depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = text.find('\n', at);
        if (next == std::string_view::npos) {
            next = text.size();
        }
        const std::string_view line = text.substr(at, next - at);
        const std::string_view directive = Directive(line);
        // An opening line raises the depth before it is stored and #endif lowers it after, so both
        // directive lines are kept, as are #else and #elif inside. An #endif at depth 0 closes a
        // block opened before the body and is ignored.
        if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
            ++depth;
        }
        if (depth > 0) {
            lines_.push_back(line);
        }
        if (directive == "endif" && depth > 0) {
            --depth;
        }
        at = next + 1;
    }
}

bool ConditionalCode::Names(std::string_view name) const {
    if (name.empty()) {
        return false;
    }
    for (std::string_view line : lines_) {
        for (std::size_t at = line.find(name); at != std::string_view::npos;
             at = line.find(name, at + 1)) {
            const std::size_t after = at + name.size();
            if ((at == 0 || !IsIdentifierChar(line[at - 1])) &&
                (after >= line.size() || !IsIdentifierChar(line[after]))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace Qor::FrontEnd
