/*
 * Builds a defect catalogue from a plug-in's XML resource. LoadDefectCatalogue loads the library,
 * ReadDefectCatalogue fetches the resource bytes, and ParseDefectCatalogue walks the parsed tree.
 * Parsing reads one DefectDefGroup under the DefectDefs root, copies its attributes and folded
 * child texts, then collects its DefectDef children in order. Any failure returns nullopt, with a
 * message in `error` saying where it arose.
 */
#include "host/DefectCatalogue.h"

#include <charconv>

#include "host/PluginLibrary.h"
#include "host/Resources.h"
#include "host/XmlDocument.h"
#include "qorx/ResourceFormat.h"

namespace Qor::Host {
namespace {

// Turns each run of blanks, tabs and line breaks into one space and drops leading and trailing
// runs. A space is written only before a later visible character, and only if something precedes
// it. Example: "\n  a \t b\n" becomes "a b".
std::string Fold(std::string_view text) {
    std::string out;
    bool pendingSpace = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) {
            out.push_back(' ');
            pendingSpace = false;
        }
        out.push_back(c);
    }
    return out;
}

// A missing child yields empty text rather than an error.
std::string ChildText(const XmlElement& element, std::string_view child) {
    const XmlElement* found = element.FindChild(child);
    return found != nullptr ? Fold(found->text) : std::string();
}

std::string Attribute(const XmlElement& element, std::string_view name) {
    const std::string* value = element.FindAttribute(name);
    return value != nullptr ? *value : std::string();
}

// Accepts only a whole decimal int. Null, empty, trailing or leading characters and out-of-range
// values all fail: "12" parses, but "12a", " 12" and "+12" do not.
bool ParseId(const std::string* text, int& id) {
    if (text == nullptr || text->empty()) {
        return false;
    }
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, id);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Linear search in document order, so with duplicate ids the first definition wins.
const DefectDefinition* DefectCatalogue::Find(int id) const {
    for (const DefectDefinition& defect : defects) {
        if (defect.id == id) {
            return &defect;
        }
    }
    return nullptr;
}

std::optional<DefectCatalogue> ParseDefectCatalogue(std::string_view xml, std::string& error) {
    std::unique_ptr<XmlElement> root = ParseXml(xml, error);
    if (!root) {
        // ParseXml's message is kept and given the catalogue prefix.
        error = "defect catalogue: " + error;
        return std::nullopt;
    }
    if (root->name != "DefectDefs") {
        error = "defect catalogue: root element is <" + root->name + ">, not <DefectDefs>";
        return std::nullopt;
    }
    // Only the one group FindChild returns is read.
    const XmlElement* group = root->FindChild("DefectDefGroup");
    if (group == nullptr) {
        error = "defect catalogue: no <DefectDefGroup>";
        return std::nullopt;
    }
    DefectCatalogue catalogue;
    catalogue.groupGuid = Attribute(*group, "guid");
    catalogue.groupName = Attribute(*group, "name");
    // The numeric id is required, but guid and name may be empty.
    if (!ParseId(group->FindAttribute("id"), catalogue.groupId)) {
        error = "defect catalogue: the group has no numeric id";
        return std::nullopt;
    }
    catalogue.display = ChildText(*group, "display");
    // The doc text comes from a <p> inside <doc>; without <doc> it stays empty.
    if (const XmlElement* doc = group->FindChild("doc")) {
        catalogue.doc = ChildText(*doc, "p");
    }
    catalogue.ownerUrl = ChildText(*group, "ownerURL");
    catalogue.ownerContact = ChildText(*group, "ownerContact");
    // Children other than DefectDef are skipped. The first DefectDef lacking an id or name aborts
    // the whole parse and discards the defects already gathered.
    for (const auto& child : group->children) {
        if (child->name != "DefectDef") {
            continue;
        }
        DefectDefinition defect;
        if (!ParseId(child->FindAttribute("id"), defect.id)) {
            error = "defect catalogue: a <DefectDef> has no numeric id";
            return std::nullopt;
        }
        defect.name = Attribute(*child, "name");
        if (defect.name.empty()) {
            error = "defect catalogue: defect " + std::to_string(defect.id) + " has no name";
            return std::nullopt;
        }
        defect.guid = Attribute(*child, "guid");
        // The description is optional; without it, text and helpUrl stay empty.
        if (const XmlElement* description = child->FindChild("description")) {
            defect.text = ChildText(*description, "format");
            defect.helpUrl = ChildText(*description, "helpURL");
        }
        catalogue.defects.push_back(std::move(defect));
    }
    return catalogue;
}

std::optional<DefectCatalogue> ReadDefectCatalogue(const PluginLibrary& plugin,
                                                   std::string& error) {
    namespace Format = Qorx::ResourceFormat;
    // A null result means the plug-in has no resource of this type, id and language.
    auto bytes = FindResource(plugin.GetHandle(), Format::kDefectDefsType, Format::kDefectDefsId,
                              Format::kLanguageEnglishUnitedStates);
    if (!bytes) {
        error = plugin.GetPath() + ": no defect catalogue";
        return std::nullopt;
    }
    // The bytes are viewed as characters without copying; the view is used only during the parse,
    // while `bytes` is alive.
    return ParseDefectCatalogue(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

std::optional<DefectCatalogue> LoadDefectCatalogue(const std::string& path, std::string& error) {
    // The plug-in lives only for this call. The returned catalogue holds its own string copies, so
    // nothing in it refers to the library.
    std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Load(path, error);
    if (!plugin) {
        return std::nullopt;
    }
    return ReadDefectCatalogue(*plugin, error);
}

}  // namespace Qor::Host
