#pragma once

#include "qorx/QorxApi.h"

namespace Qor::Qorx {

class ExtensionRegistry;

// The module object a plug-in hands the host from GetAnalysisContainer. The
// plug-in owns it; the host never deletes it.
class QORX_API AnalysisContainer {
public:
    virtual ~AnalysisContainer();
    // Creates the plug-in's extensions and offers them to `registry`.
    virtual void RegisterExtensions(ExtensionRegistry& registry) = 0;
    // Withdraws and destroys every extension the plug-in still holds.
    virtual void UnregisterExtensions(ExtensionRegistry& registry) = 0;
};

// The plug-in's exported entry, looked up by this name.
inline constexpr const char* kGetAnalysisContainerName = "GetAnalysisContainer";
using GetAnalysisContainerFunction = AnalysisContainer* (*)();

}  // namespace Qor::Qorx
