/*
 * Writes a SARIF "fixes" array for a finding's code edits. Edits are grouped per file in a
 * std::map, so files come out sorted by path. Each edit becomes a zero-width replacement, which
 * makes it a pure insertion.
 */
#include "tools/sentrel/SarifFixes.h"

#include <map>
#include <vector>

#include "llvm/Support/JSON.h"
#include "tools/sentrel/CodeEdits.h"
#include "tools/sentrel/SarifOutput.h"

namespace Qor::Sentrel {

void WriteSarifFixes(llvm::json::OStream& json, const Host::Finding& finding,
                     const std::string& sourceRoot) {
    std::map<std::string, std::vector<CodeEdit>> byFile;
    // Within a file, edits keep the order in which ParseCodeEdits returned them; only the files
    // are sorted.
    for (CodeEdit& edit : ParseCodeEdits(finding.codeEdits)) {
        byFile[edit.file].push_back(std::move(edit));
    }
    if (byFile.empty()) {
        // Returning before attributeArray leaves the result object with no empty "fixes" key.
        return;
    }
    json.attributeArray("fixes", [&] {
        json.object([&] {
            // All of a finding's edits go into this one fix, which has the same fixed description
            // whatever the edits insert.
            json.attributeObject("description", [&] { json.attribute("text", "Insert const"); });
            json.attributeArray("artifactChanges", [&] {
                for (const auto& [file, edits] : byFile) {
                    json.object([&] {
                        const ArtifactUri artifact = MakeArtifactUri(file, sourceRoot);
                        json.attributeObject("artifactLocation", [&] {
                            json.attribute("uri", artifact.uri);
                            if (!artifact.baseId.empty()) {
                                json.attribute("uriBaseId", artifact.baseId);
                            }
                        });
                        json.attributeArray("replacements", [&] {
                            for (const CodeEdit& edit : edits) {
                                json.object([&] {
                                    json.attributeObject("deletedRegion", [&] {
                                        json.attribute("startLine",
                                                       static_cast<int64_t>(edit.line));
                                        json.attribute("startColumn",
                                                       static_cast<int64_t>(edit.column));
                                        json.attribute("endLine", static_cast<int64_t>(edit.line));
                                        json.attribute("endColumn",
                                                       static_cast<int64_t>(edit.column));
                                    });
                                    json.attributeObject("insertedContent", [&] {
                                        json.attribute("text", edit.text);
                                    });
                                });
                            }
                        });
                    });
                }
            });
        });
    });
}

}  // namespace Qor::Sentrel
