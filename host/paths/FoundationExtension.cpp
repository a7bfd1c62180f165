/*
 * Looks up the foundation-profile factory in a loaded plug-in with dlsym, calls it and hands the
 * caller what it makes. A missing symbol or a null result fills `error` and returns null.
 */
#include "host/paths/FoundationExtension.h"

#include <dlfcn.h>

#include "host/PluginLibrary.h"
#include "qorx/ExtensionFactory.h"

namespace Qor::Host {

std::unique_ptr<Qorx::QorXtension> CreateFoundationExtension(const PluginLibrary& plugin,
                                                             std::string& error) {
    void* symbol = dlsym(plugin.GetHandle(), Qorx::kCreateFoundationProfileXtensionName);
    if (symbol == nullptr) {
        error = plugin.GetPath() + " does not export " + Qorx::kCreateFoundationProfileXtensionName;
        return nullptr;
    }
    auto create = reinterpret_cast<Qorx::CreateExtensionFunction>(symbol);
    // The unique_ptr takes the factory's pointer at once.
    std::unique_ptr<Qorx::QorXtension> extension(create());
    if (!extension) {
        error = std::string(Qorx::kCreateFoundationProfileXtensionName) + " made no extension";
    }
    return extension;
}

}  // namespace Qor::Host
