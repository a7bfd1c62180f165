#pragma once

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnnotationSource;
class ExtensionSite;
}  // namespace Qor::Qorx

namespace Qor::Host {

class HostRegistry;

// Runs every enabled extension of `registry`, in registration order, over one
// function: sets `site` on the extension and calls AnalyzeFunction; an
// extension that answers true then gets CompleteFunction. (A host with a path
// analysis runs it between the two.) `annotations` may be null for extensions
// that do not read annotations.
void RunExtensions(const HostRegistry& registry, Qorx::ExtensionSite& site, IR::Cfg& cfg,
                   Qorx::AnnotationSource* annotations);

}  // namespace Qor::Host
