#include "cfg/storage/PlaceRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "utility/IOException.h"

namespace Qor::IO {
namespace {

constexpr std::uint8_t kInSystemMacro = 1;
constexpr std::uint8_t kHasSpelling = 2;

// Calls the visitors for every expression and symbol of the graphs, in the
// walk's order.
void Walk(std::span<IR::Cfg* const> graphs,
          const std::function<void(IR::Cfg&, const IR::Expression*)>& expression,
          const std::function<void(IR::Cfg&, const IR::Symbol*)>& symbol) {
    std::vector<const IR::Expression*> stack;
    for (IR::Cfg* cfg : graphs) {
        if (cfg == nullptr) {
            continue;
        }
        auto tree = [&](const IR::Expression* root) {
            stack.assign(1, root);
            while (!stack.empty()) {
                const IR::Expression* e = stack.back();
                stack.pop_back();
                if (e == nullptr) {
                    continue;
                }
                expression(*cfg, e);
                for (std::size_t i = e->GetChildCount(); i > 0; --i) {
                    stack.push_back(e->GetChild(i - 1));
                }
            }
        };
        symbol(*cfg, cfg->GetSymbol());
        for (const IR::Expression* formal : cfg->GetFormals()) {
            symbol(*cfg, formal != nullptr ? formal->GetSymbol() : nullptr);
        }
        for (std::size_t id = 0; id < cfg->GetNodeCount(); ++id) {
            const IR::CfgNode* node = cfg->GetNode(id);
            if (node == nullptr) {
                continue;
            }
            for (const IR::Expression* e : node->GetExpressions()) {
                tree(e);
            }
            for (const IR::CallArgument& argument : node->GetArguments()) {
                tree(argument.expression);
            }
            for (const IR::Symbol* operand : node->GetOperands()) {
                symbol(*cfg, operand);
            }
        }
        const IR::Symbol* function = cfg->GetSymbol();
        const IR::Type* type = function != nullptr ? function->GetType() : nullptr;
        const IR::Type* thisType = type != nullptr ? type->GetThisType() : nullptr;
        if (thisType != nullptr && thisType->IsPointer() && thisType->GetPointee() != nullptr) {
            for (const IR::Symbol* field : thisType->GetPointee()->GetFields()) {
                symbol(*cfg, field);
            }
        }
    }
}

// The file names of the places, numbered in order of first use.
class FileTable {
public:
    std::uint64_t IndexOf(std::string_view name) {
        return files_.try_emplace(std::string(name), files_.size()).first->second;
    }
    void Write(Utility::BinaryWriter& writer) const {
        std::vector<std::string_view> names(files_.size());
        for (const auto& [name, index] : files_) {
            names[index] = name;
        }
        writer.WriteVarint(names.size());
        for (std::string_view name : names) {
            writer.WriteText(name);
        }
    }

private:
    std::map<std::string, std::uint64_t, std::less<>> files_;
};

struct Entry {
    std::uint64_t position;
    const IR::SourcePlace* place;
};

bool IsComplete(const IR::SourcePlace* place) {
    return place != nullptr && place->begin != nullptr && place->end != nullptr &&
           place->focus != nullptr;
}

void WriteEntries(Utility::BinaryWriter& writer, const std::vector<Entry>& entries,
                  FileTable& files) {
    writer.WriteVarint(entries.size());
    std::uint64_t previous = 0;
    for (const Entry& entry : entries) {
        const IR::SourcePlace& place = *entry.place;
        writer.WriteVarint(entry.position + 1 - previous);
        previous = entry.position + 1;
        writer.WriteVarint(files.IndexOf(place.focus->fileName));
        for (const IR::Location* location : {place.begin, place.end, place.focus}) {
            writer.WriteVarint(location->line);
            writer.WriteVarint(location->column);
        }
        const std::uint8_t flags = (place.inSystemMacro ? kInSystemMacro : 0) |
                                   (place.spelling != nullptr ? kHasSpelling : 0);
        writer.WriteByte(flags);
        if (place.spelling != nullptr) {
            writer.WriteVarint(files.IndexOf(place.spelling->fileName));
            writer.WriteVarint(place.spelling->line);
            writer.WriteVarint(place.spelling->column);
        }
    }
}

// Reads one list of entries into places by position.
std::map<std::uint64_t, IR::SourcePlace> ReadEntries(Utility::BinaryReader& reader,
                                                     const std::vector<std::string>& files,
                                                     IR::LocationManager& locations) {
    std::map<std::uint64_t, IR::SourcePlace> places;
    const std::uint64_t count = reader.ReadVarint();
    std::uint64_t position = 0;
    auto file = [&]() -> const std::string& {
        const std::uint64_t index = reader.ReadVarint();
        if (index >= files.size()) {
            throw Utility::IOException("Bad data");
        }
        return files[index];
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t step = reader.ReadVarint();
        if (step == 0 || position + step < position) {
            throw Utility::IOException("Bad data");
        }
        position += step;
        const std::string& name = file();
        const IR::Location* points[3];
        for (const IR::Location*& point : points) {
            const std::uint64_t line = reader.ReadVarint();
            point = locations.MakeLocation(name, line, reader.ReadVarint());
        }
        IR::SourcePlace place{points[0], points[1], points[2], nullptr, false};
        const std::uint8_t flags = reader.ReadByte();
        if ((flags & ~(kInSystemMacro | kHasSpelling)) != 0) {
            throw Utility::IOException("Bad data");
        }
        place.inSystemMacro = (flags & kInSystemMacro) != 0;
        if ((flags & kHasSpelling) != 0) {
            const std::string& spelled = file();
            const std::uint64_t line = reader.ReadVarint();
            place.spelling = locations.MakeLocation(spelled, line, reader.ReadVarint());
        }
        places.emplace(position - 1, place);
    }
    return places;
}

// Reads the template names of symbols by position.
std::map<std::uint64_t, std::string> ReadTemplateNames(Utility::BinaryReader& reader) {
    std::map<std::uint64_t, std::string> names;
    const std::uint64_t count = reader.ReadVarint();
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t step = reader.ReadVarint();
        if (step == 0 || position + step < position) {
            throw Utility::IOException("Bad data");
        }
        position += step;
        std::string name = reader.ReadText();
        if (name.empty()) {
            throw Utility::IOException("Bad data");
        }
        names.emplace(position - 1, std::move(name));
    }
    return names;
}

}  // namespace

void WritePlaces(Utility::BinaryWriter& writer, std::span<IR::Cfg* const> graphs) {
    std::vector<Entry> expressions;
    std::vector<Entry> symbols;
    FileTable files;
    std::uint64_t expressionPosition = 0;
    std::uint64_t symbolPosition = 0;
    auto add = [&files](std::vector<Entry>& to, std::uint64_t position,
                        const IR::SourcePlace* place) {
        if (IsComplete(place)) {
            files.IndexOf(place->focus->fileName);
            if (place->spelling != nullptr) {
                files.IndexOf(place->spelling->fileName);
            }
            to.push_back(Entry{position, place});
        }
    };
    std::vector<std::pair<std::uint64_t, std::string_view>> templateNames;
    Walk(
        graphs,
        [&](IR::Cfg& cfg, const IR::Expression* e) {
            add(expressions, expressionPosition++, cfg.GetLocationManager()->GetPlace(e));
        },
        [&](IR::Cfg& cfg, const IR::Symbol* s) {
            const IR::LocationManager* locations = cfg.GetLocationManager();
            add(symbols, symbolPosition, s != nullptr ? locations->GetPlace(s) : nullptr);
            if (const std::string_view name =
                    s != nullptr ? locations->GetTemplateName(s) : std::string_view();
                !name.empty()) {
                templateNames.emplace_back(symbolPosition, name);
            }
            ++symbolPosition;
        });
    files.Write(writer);
    WriteEntries(writer, expressions, files);
    WriteEntries(writer, symbols, files);
    writer.WriteVarint(templateNames.size());
    std::uint64_t previous = 0;
    for (const auto& [position, name] : templateNames) {
        writer.WriteVarint(position + 1 - previous);
        previous = position + 1;
        writer.WriteText(name);
    }
}

void ReadPlaces(Utility::BinaryReader& reader, std::span<IR::Cfg* const> graphs) {
    std::vector<std::string> files;
    const std::uint64_t fileCount = reader.ReadVarint();
    for (std::uint64_t i = 0; i < fileCount; ++i) {
        files.push_back(reader.ReadText());
    }
    IR::LocationManager* locations = nullptr;
    for (IR::Cfg* cfg : graphs) {
        if (cfg != nullptr && locations == nullptr) {
            locations = cfg->GetLocationManager();
        }
    }
    if (locations == nullptr) {
        return;
    }
    const std::map<std::uint64_t, IR::SourcePlace> expressions =
        ReadEntries(reader, files, *locations);
    const std::map<std::uint64_t, IR::SourcePlace> symbols = ReadEntries(reader, files, *locations);
    const std::map<std::uint64_t, std::string> templateNames = ReadTemplateNames(reader);
    std::uint64_t expressionPosition = 0;
    std::uint64_t symbolPosition = 0;
    Walk(
        graphs,
        [&](IR::Cfg& cfg, const IR::Expression* e) {
            if (auto found = expressions.find(expressionPosition++); found != expressions.end()) {
                cfg.GetLocationManager()->SetPlace(e, found->second);
            }
        },
        [&](IR::Cfg& cfg, const IR::Symbol* s) {
            if (auto found = symbols.find(symbolPosition); found != symbols.end()) {
                cfg.GetLocationManager()->SetPlace(s, found->second);
            }
            if (auto found = templateNames.find(symbolPosition); found != templateNames.end()) {
                cfg.GetLocationManager()->SetTemplateName(s, found->second);
            }
            ++symbolPosition;
        });
    if (!expressions.empty() && expressions.rbegin()->first >= expressionPosition) {
        throw Utility::IOException("Bad data");
    }
    if ((!symbols.empty() && symbols.rbegin()->first >= symbolPosition) ||
        (!templateNames.empty() && templateNames.rbegin()->first >= symbolPosition)) {
        throw Utility::IOException("Bad data");
    }
}

}  // namespace Qor::IO
