#include "frontend/Locations.h"

#include "cfg/cfg/Location.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/Support/Path.h"

namespace Qor::FrontEnd {

LocationMapper::LocationMapper(const clang::SourceManager& sources, IR::LocationManager& locations)
    : sources_(sources), locations_(locations) {}

const IR::Location* LocationMapper::Map(clang::SourceLocation location) {
    if (location.isInvalid()) {
        return nullptr;
    }
    clang::SourceLocation expansion = sources_.getExpansionLoc(location);
    unsigned key = expansion.getRawEncoding();
    if (auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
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
    bool invalid = false;
    unsigned line = sources_.getLineNumber(fileId, offset, &invalid);
    unsigned column = invalid ? 0 : sources_.getColumnNumber(fileId, offset, &invalid);
    const IR::Location* result =
        locations_.MakeLocation(fileName, invalid ? 0 : line, invalid ? 0 : column);
    cache_[key] = result;
    return result;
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
