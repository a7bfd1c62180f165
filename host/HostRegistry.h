#pragma once

#include <vector>

#include "qorx/ExtensionRegistry.h"

namespace Qor::Host {

// The host's extension registry: the extensions a plug-in offered, in the
// order added, each enabled or not. Refers to extensions; never owns them
// (the plug-in destroys its extensions, normally after removing them).
class HostRegistry final : public Qorx::ExtensionRegistry {
public:
    // False for null or an extension already added.
    bool AddExtension(Qorx::AnalysisExtension* extension) override;
    // False when the extension was not added.
    bool RemoveExtension(Qorx::AnalysisExtension* extension) override;
    // False when the extension was not added.
    bool EnableExtension(Qorx::AnalysisExtension* extension) override;
    // No effect on an extension that was not added.
    void DisableExtension(Qorx::AnalysisExtension* extension) override;

    // Added extensions, in the order added.
    std::vector<Qorx::AnalysisExtension*> GetExtensions() const;
    // Enabled extensions, in the order added.
    std::vector<Qorx::AnalysisExtension*> GetEnabledExtensions() const;
    bool IsEnabled(const Qorx::AnalysisExtension* extension) const;

private:
    struct Entry {
        Qorx::AnalysisExtension* extension;
        bool enabled;
    };
    Entry* Find(const Qorx::AnalysisExtension* extension);
    const Entry* Find(const Qorx::AnalysisExtension* extension) const;

    std::vector<Entry> entries_;
};

}  // namespace Qor::Host
