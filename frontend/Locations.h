#pragma once

#include <cstdint>

#include "cfg/cfg/Location.h"
#include "clang/Basic/SourceLocation.h"
#include "frontend/ExpressionRanges.h"
#include "frontend/RecentLocations.h"
#include "llvm/ADT/DenseMap.h"

namespace clang {
class Decl;
class Expr;
class FunctionDecl;
class LangOptions;
class SourceManager;
}  // namespace clang

namespace Qor::FrontEnd {

// Turns Clang source locations into IR locations. A location inside a macro
// expansion maps to the place where the outermost macro was used, so code that
// comes from a macro (a system one included) is placed in the user's file at
// the macro's use. File names are absolute paths as the file was opened.
// Invalid locations map to null. One mapper per translation unit.
//
// Places (of expressions and declarations) are finer: a piece of code written
// as a macro's argument is placed where the argument is written, code from a
// macro's body at the macro's use, with the body's place as its spelling.
//
// Places of IR entities are recorded as handles of the code and worked out
// only when asked for: the mapper is the location manager's place resolver for
// its life, so the AST must outlive it.
class LocationMapper final : public IR::PlaceResolver {
public:
    // Without language options, places end where their last token begins.
    // With `resolveAtEnd`, places not asked for are worked out when the mapper
    // goes (for IR kept past the AST); else they are dropped then.
    LocationMapper(const clang::SourceManager& sources, IR::LocationManager& locations,
                   const clang::LangOptions* language = nullptr, bool resolveAtEnd = true);
    ~LocationMapper();
    LocationMapper(const LocationMapper&) = delete;
    LocationMapper& operator=(const LocationMapper&) = delete;

    // Records the place of `code` for `expression` (unless it has one): its
    // range, named at its expression location.
    void RecordPlace(const IR::Expression* expression, const clang::Expr* code);
    // Records the place of a declaration for `symbol` (unless it has one): its
    // range, named at its location.
    void RecordPlace(const IR::Symbol* symbol, const clang::Decl* declaration);
    // Records the place of a function's name for `symbol` (unless it has one).
    void RecordNamePlace(const IR::Symbol* symbol, const clang::FunctionDecl* function);
    IR::SourcePlace Resolve(std::uintptr_t handle) override;

    const IR::Location* Map(clang::SourceLocation location);
    // The place of the code `range` covers, named at `focus` (the range's
    // begin when invalid). No focus when nothing is valid.
    IR::SourcePlace Place(clang::SourceRange range, clang::SourceLocation focus);
    // Whether the place a location maps to is in a system header.
    bool IsInSystemHeader(clang::SourceLocation location) const;
    // Whether the place is in the main file or in a header that is not a system header.
    bool IsUserCode(clang::SourceLocation location) const;

private:
    // The location of a file location (not a macro one).
    const IR::Location* MapFileLocation(clang::SourceLocation location);
    // One past the end of the token at `location`, a file location.
    clang::SourceLocation EndOfToken(clang::SourceLocation location) const;

    // Remembers the bounds of the line `offset` of `file` is on (at `line`, `column`).
    void RememberLine(clang::FileID file, unsigned offset, unsigned line, unsigned column);
    // Moves the remembered line down, a few lines at most, to the one
    // `offset` (past the remembered line) is on; false when it is not
    // reached (the line moved to is kept, and still right).
    bool FollowLines(unsigned offset);

    // The line of the last location worked out: offsets `begin` to `end`
    // (its line break, or the end of the file) of `file`, whose text is `text`.
    struct LineBounds {
        clang::FileID file;
        unsigned begin = 0;
        unsigned end = 0;
        unsigned line = 0;
        llvm::StringRef text;
    };

    const clang::SourceManager& sources_;
    IR::LocationManager& locations_;
    const clang::LangOptions* language_;
    bool resolveAtEnd_;
    ExpressionRanges ranges_;
    llvm::DenseMap<clang::FileID, std::string_view> fileNames_;
    RecentLocations recent_;  // by raw expansion location
    // One past a token's end, by the raw location of the token.
    RecentLocations tokenEnds_;
    LineBounds lastLine_;
};

}  // namespace Qor::FrontEnd
