#pragma once

#include <string>

#include "host/findings/Finding.h"

namespace llvm::json {
class OStream;
}  // namespace llvm::json

namespace Qor::Sentrel {

// Writes the "fixes" property of a SARIF result for `finding`'s code edits:
// one fix whose artifactChanges hold, per file in path order, the edits as
// replacements (an empty deletedRegion at the place, the text as
// insertedContent). Writes nothing when the finding carries no edits. Inside
// the result's object; URIs are made as for locations (MakeArtifactUri).
void WriteSarifFixes(llvm::json::OStream& json, const Host::Finding& finding,
                     const std::string& sourceRoot);

}  // namespace Qor::Sentrel
