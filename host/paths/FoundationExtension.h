#pragma once

#include <memory>
#include <string>

#include "qorx/QorXtension.h"

namespace Qor::Host {

class PluginLibrary;

// A new const and annotation checker from `plugin`'s factory
// (CreateFoundationProfileXtension), which plug-ins offer besides their
// module's extensions. Null with a readable `error` when the plug-in does not
// export the factory or the factory made nothing. The extension belongs to the
// caller and must be destroyed before `plugin` is unloaded; it is in no
// registry.
std::unique_ptr<Qorx::QorXtension> CreateFoundationExtension(const PluginLibrary& plugin,
                                                             std::string& error);

}  // namespace Qor::Host
