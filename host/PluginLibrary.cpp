/*
 * Wraps dlopen, the lookup of the plug-in entry symbol and dlclose, so that one object owns the
 * handle from a successful load until it is destroyed.
 */
#include "host/PluginLibrary.h"

#include <dlfcn.h>

namespace Qor::Host {

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // Clears any earlier loader error so the message read below belongs to this dlopen.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return nullptr;
    }
    void* entry = dlsym(handle, Qorx::kGetAnalysisContainerName);
    if (entry == nullptr) {
        error = path + ": no entry " + Qorx::kGetAnalysisContainerName;
        // A failed Load leaves nothing loaded.
        dlclose(handle);
        return nullptr;
    }
    auto function = reinterpret_cast<Qorx::GetAnalysisContainerFunction>(entry);
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, function, path));
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

Qorx::AnalysisContainer* PluginLibrary::GetAnalysisContainer() const {
    return entry_();
}

}  // namespace Qor::Host
