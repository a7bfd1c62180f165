#pragma once

#include "qorx/AnalysisContainer.h"

// The plug-in's module object: registers the type and bounds checker
// extensions with the host and withdraws them. The object holds nothing; the
// extensions and the registration flag are module-wide statics that live as
// long as the loaded library. Register- and UnregisterExtensions must not run
// concurrently.
class OmbrixModule final : public Qor::Qorx::AnalysisContainer {
public:
    OmbrixModule() = default;
    // Frees the module object only; the extensions are not touched.
    ~OmbrixModule() override;

    // First call only (later calls, also after UnregisterExtensions, return at
    // once): creates a TypesProfileXtension and then a BoundsProfileXtension;
    // offers each with AddExtension and, if added, EnableExtension. An
    // extension refused by either is removed and destroyed; one whose
    // allocation fails is skipped without registry calls.
    void RegisterExtensions(Qor::Qorx::ExtensionRegistry& registry) override;
    // For each extension still held, types first: DisableExtension,
    // RemoveExtension, destruction.
    void UnregisterExtensions(Qor::Qorx::ExtensionRegistry& registry) override;
};
