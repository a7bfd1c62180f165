#pragma once

#include "qorx/QorxApi.h"

namespace Qor::Qorx {

class AnalysisExtension;

// The host's list of extensions, handed to AnalysisContainer::Register- and
// UnregisterExtensions. The registry refers to extensions; it never owns or
// destroys them. The host owns the registry.
class QORX_API ExtensionRegistry {
public:
    // Not called by plug-ins; the default does nothing.
    virtual void Reserved0();
    // Takes `extension` into the registry. False: refused (the caller then
    // removes and destroys it).
    virtual bool AddExtension(AnalysisExtension* extension) = 0;
    // Forgets `extension`. Callers do not rely on the answer.
    virtual bool RemoveExtension(AnalysisExtension* extension) = 0;
    // Lets an added extension take part in analyses. False: refused.
    virtual bool EnableExtension(AnalysisExtension* extension) = 0;
    // Stops the extension from taking part in analyses.
    virtual void DisableExtension(AnalysisExtension* extension) = 0;

protected:
    ~ExtensionRegistry() = default;
};

}  // namespace Qor::Qorx
