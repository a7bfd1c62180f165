// The plug-in's one exported entry.
#include <memory>
#include <mutex>
#include <new>

#include "extensions/ombrix/OmbrixModule.h"

// Returns the one module object, creating it on first use (from the host
// allocator). Null when that allocation fails; a later call tries again. Safe
// to call from several threads: at most one module comes into being. The
// module is destroyed when the library is unloaded.
extern "C" __attribute__((visibility("default"))) Qor::Qorx::AnalysisContainer*
GetAnalysisContainer() {
    static std::unique_ptr<OmbrixModule> module;
    static std::mutex creation;
    std::lock_guard lock(creation);
    if (!module) {
        module.reset(new (std::nothrow) OmbrixModule());
    }
    return module.get();
}
