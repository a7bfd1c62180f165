#pragma once

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"

namespace clang {
class SourceManager;
}

namespace Qor::IR {
struct Location;
class LocationManager;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

// Turns Clang source locations into IR locations. A location inside a macro
// expansion maps to the place where the outermost macro was used, so code that
// comes from a macro (a system one included) is placed in the user's file at
// the macro's use. File names are absolute paths as the file was opened.
// Invalid locations map to null. One mapper per translation unit.
class LocationMapper {
public:
    LocationMapper(const clang::SourceManager& sources, IR::LocationManager& locations);

    const IR::Location* Map(clang::SourceLocation location);
    // Whether the place a location maps to is in a system header.
    bool IsInSystemHeader(clang::SourceLocation location) const;
    // Whether the place is in the main file or in a header that is not a system header.
    bool IsUserCode(clang::SourceLocation location) const;

private:
    const clang::SourceManager& sources_;
    IR::LocationManager& locations_;
    llvm::DenseMap<clang::FileID, std::string_view> fileNames_;
    llvm::DenseMap<unsigned, const IR::Location*> cache_;  // by raw expansion location
};

}  // namespace Qor::FrontEnd
