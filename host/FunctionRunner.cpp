/*
 * Drives one function through each enabled extension of the registry, one after another.
 */
#include "host/FunctionRunner.h"

#include "host/HostRegistry.h"
#include "qorx/AnalysisExtension.h"

namespace Qor::Host {

void RunExtensions(const HostRegistry& registry, Qorx::ExtensionSite& site, IR::Cfg& cfg,
                   Qorx::AnnotationSource* annotations) {
    for (Qorx::AnalysisExtension* extension : registry.GetEnabledExtensions()) {
        // The site is set before each analysis, so this extension's reports reach `site`.
        extension->SetSite(&site);
        if (extension->AnalyzeFunction(annotations, &cfg)) {
            extension->CompleteFunction(annotations, &cfg);
        }
    }
}

}  // namespace Qor::Host
