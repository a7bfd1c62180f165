/*
 * Converts one function's defects into findings, in step with FindDefectPlaces, whose result has
 * one entry per defect at the same index. Each defect goes through the checks in a fixed order
 * (selection, compiler-generated node, system macro, location and reported file, node
 * suppression), and the first one it fails adds one to a single DropCounts field and skips it. A
 * defect that passes takes its file, line and column from its place's focus or its node's
 * location. Its message names a template declaration as the template spells it, and it gets a
 * why-path, regions and spelling point where these are known.
 */
#include "host/findings/DefectFilter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/suppress/Suppression.h"
#include "cfg/symbol/Symbol.h"
#include "host/findings/DefectPlaces.h"
#include "host/findings/WhyPaths.h"
#include "utility/WideString.h"

namespace Qor::Host {

// Sums field by field, so counts from several calls can be combined into one total.
void DropCounts::Add(const DropCounts& other) {
    notSelected += other.notSelected;
    compilerGenerated += other.compilerGenerated;
    outsideUserCode += other.outsideUserCode;
    suppressed += other.suppressed;
}

namespace {

// Without both ends the default span is returned, which Finding.cpp's merge treats as a region not
// known.
SourceSpan SpanOf(const IR::SourcePlace* place) {
    if (place == nullptr || place->begin == nullptr || place->end == nullptr) {
        return {};
    }
    return SourceSpan{place->begin->line, place->begin->column, place->end->line,
                      place->end->column};
}

}  // namespace

void FilterDefects(const std::vector<CollectedDefect>& defects, const DefectFilter& filter,
                   std::vector<Finding>& findings, DropCounts& counts) {
    std::vector<DefectPlace> places = FindDefectPlaces(defects);
    // Room for all at once: a generated function can report tens of thousands,
    // and growing by doubling would touch twice their memory.
    // (Kept amortised for a caller that gathers many functions in one vector.)
    if (const std::size_t needed = findings.size() + defects.size(); needed > findings.capacity()) {
        // Example: size 90, capacity 100 and 20 defects give a needed size of 110, so max(110,
        // 200) = 200 is reserved.
        findings.reserve(std::max(needed, 2 * findings.capacity()));
    }
    for (std::size_t i = 0; i < defects.size(); ++i) {
        const CollectedDefect& defect = defects[i];
        const IR::SourcePlace* place = places[i].place;
        if (filter.selected != nullptr && filter.selected->count(defect.id) == 0) {
            ++counts.notSelected;
            continue;
        }
        const IR::CfgNode* node = defect.node;
        // A function defect (no node) is judged by its graph's entry node for the
        // compiler-generated and suppression checks below.
        if (node == nullptr && defect.cfg != nullptr) {
            node = defect.cfg->GetEntry();
        }
        if (node != nullptr && node->IsCompilerGenerated()) {
            ++counts.compilerGenerated;
            continue;
        }
        if (place != nullptr && place->inSystemMacro) {
            ++counts.outsideUserCode;
            continue;
        }
        // A known place wins even when its focus is null, and such a defect is then dropped as
        // outside user code although its node may have a location.
        const IR::Location* location = place != nullptr  ? place->focus
                                       : node != nullptr ? node->GetLocation()
                                                         : nullptr;
        if (location == nullptr || location->fileName.empty() ||
            (filter.isReportedFile && !filter.isReportedFile(location->fileName))) {
            ++counts.outsideUserCode;
            continue;
        }
        const IR::Suppression* suppression = node != nullptr ? node->GetSuppression() : nullptr;
        // Negative ids are never tested against the suppression, because the test takes an
        // unsigned id.
        if (suppression != nullptr && defect.id >= 0 &&
            suppression->IsSuppressed(static_cast<std::uint32_t>(defect.id))) {
            ++counts.suppressed;
            continue;
        }
        Finding finding;
        finding.file = std::string(location->fileName);
        finding.line = location->line;
        finding.column = location->column;
        finding.id = defect.id;
        const IR::Cfg* cfg = defect.cfg != nullptr    ? defect.cfg
                             : defect.node != nullptr ? defect.node->GetCfg()
                                                      : nullptr;
        const IR::LocationManager* locations = cfg != nullptr ? cfg->GetLocationManager() : nullptr;
        // The message is moved out of places[i], which is not read again for this defect.
        finding.message = NameAsInTemplate(std::move(places[i].message), places[i], locations);
        if (const IR::Symbol* declared = places[i].declaration; declared != nullptr) {
            std::string_view name =
                locations != nullptr ? locations->GetTemplateName(declared) : std::string_view();
            // With no template name, the declaration's display name is passed instead.
            finding.path =
                FindWhyPath(defect, declared, name.empty() ? declared->GetDisplayName() : name);
        }
        if (!defect.codeEdits.empty()) {
            finding.codeEdits = Utility::Utf16ToUtf8(defect.codeEdits);
        }
        finding.region = SpanOf(place);
        const IR::SourcePlace* subject = places[i].subject;
        // A subject in another file than the finding is left out.
        if (subject != nullptr && subject->focus != nullptr &&
            subject->focus->fileName == location->fileName) {
            finding.subject = SpanOf(subject);
        }
        if (place != nullptr && place->spelling != nullptr) {
            finding.spelling = SourcePoint{std::string(place->spelling->fileName),
                                           place->spelling->line, place->spelling->column};
        }
        findings.push_back(std::move(finding));
    }
}

}  // namespace Qor::Host
