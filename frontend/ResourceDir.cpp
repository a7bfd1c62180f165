#include "frontend/ResourceDir.h"

#include "llvm/Support/FileSystem.h"

namespace Qor::FrontEnd {

std::string DefaultResourceDir() {
    // Set by the build from the LLVM package it found.
    std::string directory = SENTREL_CLANG_RESOURCE_DIR;
    if (llvm::sys::fs::is_directory(directory)) {
        return directory;
    }
    return std::string();
}

}  // namespace Qor::FrontEnd
