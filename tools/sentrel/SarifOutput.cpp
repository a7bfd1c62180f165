/*
 * Writes the findings of one run as a SARIF 2.1.0 log through llvm::json::OStream into a string,
 * then copies it to the stream with a final newline. WriteSarif first picks the rules: the run's
 * rule ids plus every finding's id, kept only where the catalogue defines them, each getting its
 * position as ruleIndex. Each finding then becomes a result whose location, macro spelling, code
 * flow and fixes come from the helpers here and WriteSarifFixes, with every file passed through
 * MakeArtifactUri. The region and the point property are written so that MergeSarifLogs can
 * recover each finding's point.
 */
#include "tools/sentrel/SarifOutput.h"

#include <map>

#include "host/DefectCatalogue.h"
#include "host/findings/Fingerprint.h"
#include "host/findings/RuleNames.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/raw_ostream.h"
#include "tools/sentrel/ReportPaths.h"
#include "tools/sentrel/RulePages.h"
#include "tools/sentrel/SarifFixes.h"
#include "tools/sentrel/TextOutput.h"

namespace Qor::Sentrel {
namespace {

// Writes key as an object holding only a "text" member, the shape used for messages and
// descriptions.
void Text(llvm::json::OStream& json, llvm::StringRef key, const std::string& text) {
    json.attributeObject(key, [&] { json.attribute("text", text); });
}

void ArtifactLocation(llvm::json::OStream& json, const std::string& file,
                      const std::string& sourceRoot) {
    // Omits uriBaseId for an absolute URI, so such a file resolves without originalUriBaseIds.
    const ArtifactUri artifact = MakeArtifactUri(file, sourceRoot);
    json.attributeObject("artifactLocation", [&] {
        json.attribute("uri", artifact.uri);
        if (!artifact.baseId.empty()) {
            json.attribute("uriBaseId", artifact.baseId);
        }
    });
}

// The region of a finding: the span of the code that raised it when known,
// else its point.
void FindingRegion(llvm::json::OStream& json, const Host::Finding& finding) {
    if (finding.line == 0) {
        return;
    }
    json.attributeObject("region", [&] {
        const Host::SourceSpan& span = finding.region;
        // A span is written whole only when it is known and does not end before it begins; the
        // endLine it carries is what the merge takes as a span.
        if (span.IsKnown() && span.endLine >= span.beginLine) {
            json.attribute("startLine", static_cast<int64_t>(span.beginLine));
            json.attribute("startColumn", static_cast<int64_t>(span.beginColumn));
            json.attribute("endLine", static_cast<int64_t>(span.endLine));
            json.attribute("endColumn", static_cast<int64_t>(span.endColumn));
            return;
        }
        // Otherwise only the point, with startColumn left out for column 0.
        json.attribute("startLine", static_cast<int64_t>(finding.line));
        if (finding.column > 0) {
            json.attribute("startColumn", static_cast<int64_t>(finding.column));
        }
    });
}

// Where a macro spells the code of a finding, as a related location.
void MacroSpelling(llvm::json::OStream& json, const Host::Finding& finding,
                   const std::string& sourceRoot) {
    // Needs both a file and a nonzero line; the single related location has id 1 and the fixed
    // note text.
    if (finding.spelling.file.empty() || finding.spelling.line == 0) {
        return;
    }
    json.attributeArray("relatedLocations", [&] {
        json.object([&] {
            json.attribute("id", 1);
            json.attributeObject("physicalLocation", [&] {
                ArtifactLocation(json, finding.spelling.file, sourceRoot);
                json.attributeObject("region", [&] {
                    json.attribute("startLine", static_cast<int64_t>(finding.spelling.line));
                    if (finding.spelling.column > 0) {
                        json.attribute("startColumn",
                                       static_cast<int64_t>(finding.spelling.column));
                    }
                });
            });
            Text(json, "message", kMacroSpellingNote);
        });
    });
}

// Why the finding holds, as one thread flow with a location per step.
void CodeFlows(llvm::json::OStream& json, const Host::Finding& finding,
               const std::string& sourceRoot) {
    // Without path steps no codeFlows member is written; each step becomes a location with its
    // file, line, column when above 0, and its message.
    if (finding.path.empty()) {
        return;
    }
    json.attributeArray("codeFlows", [&] {
        json.object([&] {
            json.attributeArray("threadFlows", [&] {
                json.object([&] {
                    json.attributeArray("locations", [&] {
                        for (const Host::PathStep& step : finding.path) {
                            json.object([&] {
                                json.attributeObject("location", [&] {
                                    json.attributeObject("physicalLocation", [&] {
                                        ArtifactLocation(json, step.point.file, sourceRoot);
                                        json.attributeObject("region", [&] {
                                            json.attribute("startLine",
                                                           static_cast<int64_t>(step.point.line));
                                            if (step.point.column > 0) {
                                                json.attribute(
                                                    "startColumn",
                                                    static_cast<int64_t>(step.point.column));
                                            }
                                        });
                                    });
                                    Text(json, "message", step.message);
                                });
                            });
                        }
                    });
                });
            });
        });
    });
}

// The finding's point when its region starts elsewhere: merged logs order
// results by the point, as one run orders its findings.
void PointProperty(llvm::json::OStream& json, const Host::Finding& finding) {
    const Host::SourceSpan& span = finding.region;
    // Returns when no span was written (the same test as FindingRegion) or the span starts exactly
    // at the finding's line and column, since the region start then already is the point.
    if (!span.IsKnown() || span.endLine < span.beginLine ||
        (span.beginLine == finding.line && span.beginColumn == finding.column)) {
        return;
    }
    json.attributeObject("properties", [&] {
        json.attributeObject(kPointProperty, [&] {
            // The column is written even when 0, unlike in regions.
            json.attribute("line", static_cast<int64_t>(finding.line));
            json.attribute("column", static_cast<int64_t>(finding.column));
        });
    });
}

}  // namespace

ArtifactUri MakeArtifactUri(const std::string& file, const std::string& sourceRoot) {
    const std::string relative = RelativeTo(file, sourceRoot);
    // The relative form is used only when RelativeTo yields a nonempty path not starting with '/';
    // otherwise the whole file becomes a URI with an empty base id.
    if (!relative.empty() && relative.front() != '/') {
        return {PathToUri(relative), kSourceRootId};
    }
    return {PathToUri(file), {}};
}

void WriteSarif(std::ostream& stream, const SarifRun& run) {
    std::vector<const Host::DefectDefinition*> rules;
    std::map<int, std::size_t> ruleIndex;
    // Adding every finding's id lists the rule of a finding even when the rule was not selected.
    std::set<int> ids = run.ruleIds;
    for (const Host::Finding& finding : run.findings) {
        ids.insert(finding.id);
    }
    // std::set iterates in ascending id, so rules come in id order; an id the catalogue lacks, or
    // every id when there is no catalogue, is left out and its findings get no ruleIndex.
    for (int id : ids) {
        if (const Host::DefectDefinition* defect =
                run.catalogue != nullptr ? run.catalogue->Find(id) : nullptr) {
            ruleIndex[id] = rules.size();
            rules.push_back(defect);
        }
    }

    std::string buffer;
    llvm::raw_string_ostream raw(buffer);
    // Indents by 2; text collects in buffer until the flush at the end.
    llvm::json::OStream json(raw, 2);
    json.object([&] {
        json.attribute("$schema",
                       "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
                       "sarif-schema-2.1.0.json");
        json.attribute("version", "2.1.0");
        json.attributeArray("runs", [&] {
            json.object([&] {
                json.attributeObject("tool", [&] {
                    json.attributeObject("driver", [&] {
                        json.attribute("name", "sentrel");
                        json.attribute("version", run.toolVersion);
                        json.attribute("semanticVersion", run.toolVersion);
                        json.attributeArray("rules", [&] {
                            for (const Host::DefectDefinition* rule : rules) {
                                json.object([&] {
                                    // Ids are decimal strings, which RuleOrder in the merge sorts
                                    // numerically.
                                    json.attribute("id", std::to_string(rule->id));
                                    json.attribute("name", rule->name);
                                    Text(json, "shortDescription", rule->text);
                                    Text(json, "fullDescription", rule->text);
                                    json.attributeObject("help", [&] {
                                        // The rule text, followed by " See <address>." when a help
                                        // address exists.
                                        json.attribute("text", rule->helpUrl.empty()
                                                                   ? rule->text
                                                                   : rule->text + " See " +
                                                                         rule->helpUrl + ".");
                                        if (const RulePage* page = FindRulePage(rule->id)) {
                                            json.attribute("markdown", std::string(page->markdown));
                                        }
                                    });
                                    if (!rule->helpUrl.empty()) {
                                        json.attribute("helpUri", rule->helpUrl);
                                    }
                                    json.attributeObject("defaultConfiguration", [&] {
                                        json.attribute("level", "warning");
                                    });
                                    // A tag "a.b" gives the tags "a" and "a.b", a tag without a
                                    // dot is listed twice, and a rule with no tag gets the single
                                    // tag "const".
                                    const std::string tag = Host::CatalogueTextTag(rule->text);
                                    json.attributeObject("properties", [&] {
                                        json.attributeArray("tags", [&] {
                                            if (!tag.empty()) {
                                                json.value(tag.substr(0, tag.find('.')));
                                                json.value(tag);
                                            } else {
                                                json.value("const");
                                            }
                                        });
                                    });
                                });
                            }
                        });
                    });
                });
                json.attributeObject("originalUriBaseIds", [&] {
                    json.attributeObject(kSourceRootId, [&] {
                        std::string root = PathToUri(run.sourceRoot);
                        // A '/' is appended unless the URI already ends in one, so the merge can
                        // prefix this root to a relative artifact URI.
                        if (root.empty() || root.back() != '/') {
                            root.push_back('/');
                        }
                        json.attribute("uri", root);
                    });
                });
                json.attributeArray("results", [&] {
                    for (std::size_t i = 0; i < run.findings.size(); ++i) {
                        const Host::Finding& finding = run.findings[i];
                        json.object([&] {
                            json.attribute("ruleId", std::to_string(finding.id));
                            if (auto index = ruleIndex.find(finding.id); index != ruleIndex.end()) {
                                json.attribute("ruleIndex", static_cast<int64_t>(index->second));
                            }
                            // isError may be shorter than findings; a missing entry means
                            // "warning".
                            json.attribute("level", i < run.isError.size() && run.isError[i]
                                                        ? "error"
                                                        : "warning");
                            Text(json, "message", finding.message);
                            json.attributeArray("locations", [&] {
                                json.object([&] {
                                    json.attributeObject("physicalLocation", [&] {
                                        ArtifactLocation(json, finding.file, run.sourceRoot);
                                        FindingRegion(json, finding);
                                    });
                                });
                            });
                            MacroSpelling(json, finding, run.sourceRoot);
                            CodeFlows(json, finding, run.sourceRoot);
                            // Likewise a finding past the end of fingerprints gets no
                            // partialFingerprints.
                            if (i < run.fingerprints.size()) {
                                json.attributeObject("partialFingerprints", [&] {
                                    json.attribute(Host::kFingerprintKey, run.fingerprints[i]);
                                });
                            }
                            WriteSarifFixes(json, finding, run.sourceRoot);
                            PointProperty(json, finding);
                        });
                    }
                });
            });
        });
    });
    // Flushes raw so buffer holds the whole text before it is copied out.
    raw.flush();
    stream << buffer << "\n";
}

}  // namespace Qor::Sentrel
