#include "frontend/Locations.h"

#include <cstring>

#include "cfg/cfg/Location.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "llvm/Support/Path.h"

namespace Qor::FrontEnd {

LocationMapper::LocationMapper(const clang::SourceManager& sources, IR::LocationManager& locations,
                               const clang::LangOptions* language, bool resolveAtEnd)
    : sources_(sources), locations_(locations), language_(language), resolveAtEnd_(resolveAtEnd) {
    locations_.SetPlaceResolver(this);
}

LocationMapper::~LocationMapper() {
    if (resolveAtEnd_) {
        locations_.ResolvePlaces();
    }
    locations_.SetPlaceResolver(nullptr);
}

namespace {

// A place handle: the address of the code (AST nodes are aligned to 8 bytes),
// its kind in the low bits.
enum PlaceKind : std::uintptr_t { kExpressionPlace = 0, kDeclarationPlace = 1, kNamePlace = 2 };
constexpr std::uintptr_t kKindBits = 7;

std::uintptr_t Handle(const void* code, PlaceKind kind) {
    return reinterpret_cast<std::uintptr_t>(code) | kind;
}

}  // namespace

// An entity is placed when its focus or its begin is valid, as Place tells.
void LocationMapper::RecordPlace(const IR::Expression* expression, const clang::Expr* code) {
    if (code->getExprLoc().isValid() || ranges_.Begin(code).isValid()) {
        locations_.SetPlaceHandle(expression, Handle(code, kExpressionPlace));
    }
}

void LocationMapper::RecordPlace(const IR::Symbol* symbol, const clang::Decl* declaration) {
    if (declaration->getLocation().isValid() ||
        declaration->getSourceRange().getBegin().isValid()) {
        locations_.SetPlaceHandle(symbol, Handle(declaration, kDeclarationPlace));
    }
}

void LocationMapper::RecordNamePlace(const IR::Symbol* symbol,
                                     const clang::FunctionDecl* function) {
    if (function->getLocation().isValid() ||
        function->getNameInfo().getSourceRange().getBegin().isValid()) {
        locations_.SetPlaceHandle(symbol, Handle(function, kNamePlace));
    }
}

IR::SourcePlace LocationMapper::Resolve(std::uintptr_t handle) {
    const void* code = reinterpret_cast<const void*>(handle & ~kKindBits);
    switch (handle & kKindBits) {
        case kExpressionPlace: {
            const auto* expression = static_cast<const clang::Expr*>(code);
            return Place(ranges_.Range(expression), expression->getExprLoc());
        }
        case kDeclarationPlace: {
            const auto* declaration = static_cast<const clang::Decl*>(code);
            return Place(declaration->getSourceRange(), declaration->getLocation());
        }
        case kNamePlace: {
            const auto* function = static_cast<const clang::FunctionDecl*>(code);
            return Place(function->getNameInfo().getSourceRange(), function->getLocation());
        }
        default:
            return {};
    }
}

const IR::Location* LocationMapper::Map(clang::SourceLocation location) {
    if (location.isInvalid()) {
        return nullptr;
    }
    return MapFileLocation(sources_.getExpansionLoc(location));
}

namespace {

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the token at `text` when it is plainly an identifier or
// keyword, a decimal number of digits alone or a closing bracket; 0 when the
// lexer must tell (other literals, operators, escaped new lines, characters
// outside ASCII).
unsigned SimpleTokenLength(const char* text) {
    if (*text == ')' || *text == ']' || *text == '}') {
        return 1;
    }
    if (IsDigit(*text)) {
        unsigned length = 0;
        while (IsDigit(text[length])) {
            ++length;
        }
        // A suffix, a fraction, an exponent, a separator or a continued line
        // belongs to the number too.
        const char next = text[length];
        const bool plain = !IsIdentifierChar(next) && next != '.' && next != '\'' && next != '\\' &&
                           static_cast<unsigned char>(next) < 0x80;
        return plain ? length : 0;
    }
    if (!IsIdentifierChar(*text)) {
        return 0;
    }
    unsigned length = 0;
    while (IsIdentifierChar(text[length])) {
        ++length;
    }
    // A prefixed literal (u8"x", L'c'), a continued line or a universal
    // character name: the lexer's business.
    const char next = text[length];
    if (next == '"' || next == '\'' || next == '\\' || next == '$' ||
        static_cast<unsigned char>(next) >= 0x80) {
        return 0;
    }
    return length;
}

}  // namespace

clang::SourceLocation LocationMapper::EndOfToken(clang::SourceLocation location) const {
    if (language_ == nullptr) {
        return location;
    }
    bool invalid = false;
    const char* text = sources_.getCharacterData(location, &invalid);
    unsigned length = invalid || text == nullptr ? 0 : SimpleTokenLength(text);
    if (length == 0) {
        length = clang::Lexer::MeasureTokenLength(location, sources_, *language_);
    }
    return location.getLocWithOffset(static_cast<int>(length));
}

IR::SourcePlace LocationMapper::Place(clang::SourceRange range, clang::SourceLocation focus) {
    if (focus.isInvalid()) {
        focus = range.getBegin();
    }
    if (focus.isInvalid()) {
        return {};
    }
    IR::SourcePlace place;
    if (focus.isMacroID()) {
        const clang::SourceLocation spelling = sources_.getSpellingLoc(focus);
        const clang::SourceLocation file = sources_.getFileLoc(focus);
        if (sources_.isInSystemHeader(spelling)) {
            place.inSystemMacro = !sources_.isInSystemHeader(file);
        } else if (spelling != file) {
            place.spelling = MapFileLocation(spelling);
        }
    }
    const clang::SourceLocation at = sources_.getFileLoc(focus);
    const clang::FileID file = sources_.getFileID(at);
    clang::SourceLocation begin = range.getBegin().isValid() ? range.getBegin() : focus;
    clang::SourceLocation end = range.getEnd().isValid() ? range.getEnd() : begin;
    begin = sources_.getFileLoc(begin);
    end = sources_.getFileLoc(end);
    if (sources_.getFileID(begin) != file || sources_.getFileID(end) != file) {
        // A range that starts in a macro's argument and ends in its body (or
        // the like): the whole macro use.
        begin = sources_.getExpansionRange(range.getBegin()).getBegin();
        end = sources_.getExpansionRange(range.getEnd()).getEnd();
    }
    if (sources_.getFileID(begin) != file || sources_.getFileID(end) != file) {
        begin = at;
        end = at;
    }
    // Within one file, offsets order the locations.
    const unsigned atOffset = sources_.getFileOffset(at);
    if (atOffset < sources_.getFileOffset(begin) || sources_.getFileOffset(end) < atOffset) {
        begin = at;
        end = at;
    }
    place.focus = MapFileLocation(at);
    place.begin = begin == at ? place.focus : MapFileLocation(begin);
    const unsigned endKey = end.getRawEncoding();
    place.end = tokenEnds_.Find(endKey);
    if (place.end == nullptr) {
        place.end = MapFileLocation(EndOfToken(end));
        tokenEnds_.Keep(endKey, place.end);
    }
    return place;
}

const IR::Location* LocationMapper::MapFileLocation(clang::SourceLocation expansion) {
    if (expansion.isInvalid()) {
        return nullptr;
    }
    unsigned key = expansion.getRawEncoding();
    if (const IR::Location* known = recent_.Find(key)) {
        return known;
    }
    auto [fileId, offset] = sources_.getDecomposedLoc(expansion);
    std::string_view fileName;
    if (auto known = fileNames_.find(fileId); known != fileNames_.end()) {
        fileName = known->second;
    } else {
        std::string name;
        if (const clang::FileEntry* entry = sources_.getFileEntryForID(fileId)) {
            llvm::StringRef real = entry->tryGetRealPathName();
            name = real.empty() ? entry->getName().str() : real.str();
        } else {
            // Built-in buffers ("<built-in>", "<command line>") and the like.
            name = sources_.getBufferName(expansion).str();
        }
        fileName = locations_.InternFileName(name);
        fileNames_[fileId] = fileName;
    }
    unsigned line = 0;
    unsigned column = 0;
    if (fileId == lastLine_.file && offset >= lastLine_.begin &&
        (offset <= lastLine_.end || FollowLines(offset))) {
        // Places cluster on a line and move down a few lines at a time: the
        // bounds of the last line are remembered and followed.
        line = lastLine_.line;
        column = offset - lastLine_.begin + 1;
    } else {
        bool invalid = false;
        line = sources_.getLineNumber(fileId, offset, &invalid);
        column = invalid ? 0 : sources_.getColumnNumber(fileId, offset, &invalid);
        if (invalid) {
            line = 0;
            column = 0;
        } else {
            RememberLine(fileId, offset, line, column);
        }
    }
    const IR::Location* result = locations_.MakeLocation(fileName, line, column);
    recent_.Keep(key, result);
    return result;
}

namespace {

// The offset of the line break that ends the line starting at `begin` (the
// first carriage return or new line), or the text's size.
unsigned EndOfLine(llvm::StringRef text, unsigned begin) {
    const char* data = text.data();
    const void* newLine = std::memchr(data + begin, '\n', text.size() - begin);
    std::size_t end = newLine != nullptr
                          ? static_cast<std::size_t>(static_cast<const char*>(newLine) - data)
                          : text.size();
    // A carriage return ends the line too, alone or before the new line.
    if (const void* carriageReturn = std::memchr(data + begin, '\r', end - begin)) {
        end = static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - data);
    }
    return static_cast<unsigned>(end);
}

}  // namespace

void LocationMapper::RememberLine(clang::FileID file, unsigned offset, unsigned line,
                                  unsigned column) {
    bool invalid = false;
    const llvm::StringRef text = sources_.getBufferData(file, &invalid);
    if (invalid || column == 0 || column - 1 > offset || offset >= text.size()) {
        lastLine_ = LineBounds{};
        return;
    }
    // A place never begins on a line break, so the break is the line's last offset.
    const unsigned begin = offset - (column - 1);
    lastLine_ = LineBounds{file, begin, EndOfLine(text, begin), line, text};
}

bool LocationMapper::FollowLines(unsigned offset) {
    // A few lines only: farther on, the source manager's line table is quicker.
    constexpr int kMostLines = 8;
    const llvm::StringRef text = lastLine_.text;
    for (int i = 0; i < kMostLines && lastLine_.end < text.size(); ++i) {
        // The same line breaks as the source manager's: CR LF, LF or CR alone.
        unsigned next = lastLine_.end + 1;
        if (text[lastLine_.end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        lastLine_.begin = next;
        lastLine_.end = EndOfLine(text, next);
        ++lastLine_.line;
        if (offset <= lastLine_.end) {
            return offset >= lastLine_.begin;
        }
    }
    return false;
}

bool LocationMapper::IsInSystemHeader(clang::SourceLocation location) const {
    if (location.isInvalid()) {
        return false;
    }
    return sources_.isInSystemHeader(sources_.getExpansionLoc(location));
}

bool LocationMapper::IsUserCode(clang::SourceLocation location) const {
    if (location.isInvalid()) {
        return false;
    }
    clang::SourceLocation expansion = sources_.getExpansionLoc(location);
    if (sources_.isInSystemHeader(expansion)) {
        return false;
    }
    return sources_.getFileEntryForID(sources_.getFileID(expansion)) != nullptr;
}

}  // namespace Qor::FrontEnd
