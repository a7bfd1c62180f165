#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Host {

class PluginLibrary;

// One defect of a plug-in's catalogue.
struct DefectDefinition {
    int id = 0;
    std::string name;  // symbolic name, e.g. "NO_POINTER_ARITHMETIC"
    std::string guid;
    std::string text;     // the catalogue text (format)
    std::string helpUrl;  // may be empty
};

// A plug-in's defect catalogue. Texts are UTF-8 with runs of white space
// (line breaks and indentation of the document) folded into single blanks.
struct DefectCatalogue {
    std::string groupGuid;
    int groupId = 0;
    std::string groupName;
    std::string display;
    std::string doc;
    std::string ownerUrl;
    std::string ownerContact;
    std::vector<DefectDefinition> defects;  // in document order

    // The definition of `id`, or null.
    const DefectDefinition* Find(int id) const;
};

// Parses a catalogue document: root DefectDefs, its DefectDefGroup, and
// DefectDef entries (each needs a numeric id and a name). Other elements are
// ignored. On malformed input returns nullopt with `error` set.
std::optional<DefectCatalogue> ParseDefectCatalogue(std::string_view xml, std::string& error);

// The catalogue of a loaded plug-in (its "DEFECTDEFS" resource 1, language 1033).
std::optional<DefectCatalogue> ReadDefectCatalogue(const PluginLibrary& plugin, std::string& error);

// Loads the plug-in at `path` and returns its catalogue; the plug-in is
// unloaded again before returning.
std::optional<DefectCatalogue> LoadDefectCatalogue(const std::string& path, std::string& error);

}  // namespace Qor::Host
