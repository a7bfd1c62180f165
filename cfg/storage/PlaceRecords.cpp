/*
 * Saves and restores the source places and template names of a set of graphs by their position in
 * a fixed walk, so the places need no ids of their own. WritePlaces walks the graphs, keeps each
 * complete place with its expression or symbol position, and writes the file table, two place
 * lists and the template names. ReadPlaces checks the whole record up front and hands the bytes to
 * a StoredPlaces resolver owned by the first graph's location manager. It then repeats the same
 * walk and pairs stored positions with the expressions and symbols met at them. Writer and reader
 * count positions identically, so both must walk graphs of the same shape.
 */
#include "cfg/storage/PlaceRecords.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "utility/IOException.h"

namespace Qor::IO {
namespace {

// Bits of a place's flag byte; ReadList rejects a byte with any other bit set.
constexpr std::uint8_t kInSystemMacro = 1;
constexpr std::uint8_t kHasSpelling = 2;

// Calls the visitors for every expression and symbol of the graphs, in the
// walk's order.
template <typename OnExpression, typename OnSymbol>
void Walk(std::span<IR::Cfg* const> graphs, OnExpression&& expression, OnSymbol&& symbol) {
    // One stack serves every tree, so its buffer is allocated once for the whole walk.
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
                // Children are pushed last to first so the first child pops first: for e with
                // children a and b the order is e, a, b (pre-order).
                for (std::size_t i = e->GetChildCount(); i > 0; --i) {
                    stack.push_back(e->GetChild(i - 1));
                }
            }
        };
        // Null symbols still go to the visitor so that both sides count them as a position; null
        // expressions are skipped by tree and take no position.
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
        // Only a function whose type has a pointer this-type adds the fields of the pointee.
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
    // Numbers names in order of first lookup: a.c, b.h, a.c answer 0, 1, 0.
    std::uint64_t IndexOf(std::string_view name) {
        // Places come in runs from one file, whose name the location manager
        // keeps as one shared copy: the same view as last time is the same file.
        if (name.data() == last_.data() && name.size() == last_.size() && !files_.empty()) {
            // The emptiness check keeps the default lastIndex_ from answering before any name is
            // entered.
            return lastIndex_;
        }
        auto found = files_.find(name);
        if (found == files_.end()) {
            found = files_.emplace(std::string(name), files_.size()).first;
        }
        last_ = name;
        lastIndex_ = found->second;
        return lastIndex_;
    }
    // Inverts the map so the names go out in index order, which is the order the reader numbers
    // them in.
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
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::uint64_t, std::less<>> files_;
    // last_ views the caller's characters, not the map's copy, since the shortcut compares
    // addresses.
    std::string_view last_;  // the name last looked up, and its index
    std::uint64_t lastIndex_ = 0;
};

struct Entry {
    std::uint64_t position;
    const IR::SourcePlace* place;
};

// Only places with begin, end and focus are stored; a position without one gets no entry and is
// left without a place on reading.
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
        // Positions are stored as steps of one more than the gap, so a step is never 0: positions
        // 0, 3, 4 give 1, 3, 1.
        writer.WriteVarint(entry.position + 1 - previous);
        previous = entry.position + 1;
        // Only the focus's file is stored; on reading, begin, end and focus all get that file
        // name.
        writer.WriteVarint(files.IndexOf(place.focus->fileName));
        for (const IR::Location* location : {place.begin, place.end, place.focus}) {
            writer.WriteVarint(location->line);
            writer.WriteVarint(location->column);
        }
        const std::uint8_t flags = (place.inSystemMacro ? kInSystemMacro : 0) |
                                   (place.spelling != nullptr ? kHasSpelling : 0);
        // Whether a spelling follows is recorded here, because the reader has no other way to
        // know.
        writer.WriteByte(flags);
        if (place.spelling != nullptr) {
            writer.WriteVarint(files.IndexOf(place.spelling->fileName));
            writer.WriteVarint(place.spelling->line);
            writer.WriteVarint(place.spelling->column);
        }
    }
}

// The fewest bytes a stored place takes: position step, file index, three
// lines and columns, flags.
constexpr std::uint64_t kMinEntryBytes = 9;

// A stored place: its position in the walk and its handle.
struct Placed {
    std::uint64_t position;
    std::uintptr_t handle;
};

// The places of a read unit, checked when read and worked out when first
// asked for. The stored bytes are kept as they are; a place's handle is the
// offset of its fields (after the position) there. Owned by the location
// manager the places are made with.
class StoredPlaces final : public IR::PlaceResolver {
public:
    StoredPlaces(IR::LocationManager& locations, std::vector<std::string> files,
                 std::span<const std::uint8_t> bytes)
        : locations_(locations), files_(std::move(files)), bytes_(bytes.begin(), bytes.end()) {}

    // The stored bytes, to read from their start.
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // Reads and checks one list of places (every index, position and flag).
    std::vector<Placed> ReadList(Utility::BinaryReader& reader) const {
        std::vector<Placed> placed;
        const std::uint64_t count = reader.ReadVarint();
        // The count is untrusted, so the reservation is capped at what the remaining bytes could
        // hold at kMinEntryBytes each.
        placed.reserve(std::min<std::uint64_t>(count, reader.GetRemaining() / kMinEntryBytes));
        std::uint64_t position = 0;
        auto file = [&]() {
            if (reader.ReadVarint() >= files_.size()) {
                throw Utility::IOException("Bad data");
            }
        };
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t step = reader.ReadVarint();
            // A zero step would repeat a position, and a wrapping sum would go backwards; both
            // would break the ascending order ReadPlaces relies on.
            if (step == 0 || position + step < position) {
                throw Utility::IOException("Bad data");
            }
            position += step;
            // The reader starts at the stored bytes' start: its position is the offset.
            const std::uintptr_t handle = static_cast<std::uintptr_t>(reader.GetPosition());
            file();
            // The three line and column pairs take any value, so they are skipped unchecked.
            for (int value = 0; value < 6; ++value) {
                reader.ReadVarint();
            }
            const std::uint8_t flags = reader.ReadByte();
            if ((flags & ~(kInSystemMacro | kHasSpelling)) != 0) {
                throw Utility::IOException("Bad data");
            }
            if ((flags & kHasSpelling) != 0) {
                file();
                reader.ReadVarint();
                reader.ReadVarint();
            }
            // Subtracting one undoes the writer's plus one: steps 1, 3, 1 give positions 0, 3, 4.
            placed.push_back(Placed{position - 1, handle});
        }
        return placed;
    }

    // Makes the locations from a handle on demand, reading the bytes without checks because
    // ReadList checked them before the handle was handed out.
    IR::SourcePlace Resolve(std::uintptr_t handle) override {
        // Checked when read.
        Utility::MemoryBinaryReader at(bytes_.data() + handle, bytes_.size() - handle);
        const std::string& name = files_[at.ReadVarint()];
        const IR::Location* points[3];
        for (const IR::Location*& point : points) {
            const std::uint64_t line = at.ReadVarint();
            point = locations_.MakeLocation(name, line, at.ReadVarint());
        }
        // The points are in written order: begin, end, focus.
        IR::SourcePlace place{points[0], points[1], points[2], nullptr, false};
        const std::uint8_t flags = at.ReadByte();
        place.inSystemMacro = (flags & kInSystemMacro) != 0;
        if ((flags & kHasSpelling) != 0) {
            const std::string& spelled = files_[at.ReadVarint()];
            const std::uint64_t line = at.ReadVarint();
            place.spelling = locations_.MakeLocation(spelled, line, at.ReadVarint());
        }
        return place;
    }

private:
    IR::LocationManager& locations_;  // the owner
    std::vector<std::string> files_;
    std::vector<std::uint8_t> bytes_;
};

// Reads the template names of symbols by position.
std::vector<std::pair<std::uint64_t, std::string>> ReadTemplateNames(
    Utility::BinaryReader& reader) {
    std::vector<std::pair<std::uint64_t, std::string>> names;
    const std::uint64_t count = reader.ReadVarint();
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t step = reader.ReadVarint();
        if (step == 0 || position + step < position) {
            throw Utility::IOException("Bad data");
        }
        position += step;
        std::string name = reader.ReadText();
        // The writer keeps only non-empty names, so an empty one is rejected.
        if (name.empty()) {
            throw Utility::IOException("Bad data");
        }
        names.emplace_back(position - 1, std::move(name));
    }
    return names;
}

}  // namespace

// Collects the places and template names during the walk, then writes them in layout order, since
// the file table must come before the entries that index it.
void WritePlaces(Utility::BinaryWriter& writer, std::span<IR::Cfg* const> graphs) {
    std::vector<Entry> expressions;
    std::vector<Entry> symbols;
    FileTable files;
    std::uint64_t expressionPosition = 0;
    std::uint64_t symbolPosition = 0;
    // Registers the file names during the walk, so the table is complete when it is written before
    // any entry; WriteEntries' later lookups only find.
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
            // The position advances for every expression met, stored or not, matching the reader's
            // count.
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
            // The symbol position advances even for a null symbol or one with no place or name.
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

// Reads the file table with its own reader, then the lists from the bytes after it, so the list
// reader's position is an offset into the resolver's copy.
std::size_t ReadPlaces(std::span<const std::uint8_t> bytes, std::span<IR::Cfg* const> graphs) {
    Utility::MemoryBinaryReader names(bytes.data(), bytes.size());
    std::vector<std::string> files;
    const std::uint64_t fileCount = names.ReadVarint();
    for (std::uint64_t i = 0; i < fileCount; ++i) {
        files.push_back(names.ReadText());
    }
    // The offset where the file table ends and the place lists begin.
    const std::size_t namesSize = static_cast<std::size_t>(names.GetPosition());
    IR::LocationManager* locations = nullptr;
    for (IR::Cfg* cfg : graphs) {
        if (cfg != nullptr && locations == nullptr) {
            locations = cfg->GetLocationManager();
        }
    }
    // Without a non-null graph there is no manager to own the resolver, so the answer counts only
    // the file table.
    if (locations == nullptr) {
        return namesSize;
    }
    auto stored =
        std::make_unique<StoredPlaces>(*locations, std::move(files), bytes.subspan(namesSize));
    Utility::MemoryBinaryReader reader(stored->Bytes().data(), stored->Bytes().size());
    const std::vector<Placed> expressions = stored->ReadList(reader);
    const std::vector<Placed> symbols = stored->ReadList(reader);
    const std::vector<std::pair<std::uint64_t, std::string>> templateNames =
        ReadTemplateNames(reader);
    // The bytes taken are the file table plus what the list reader consumed; the copy in the
    // resolver may extend past that.
    const std::size_t size = namesSize + static_cast<std::size_t>(reader.GetPosition());
    // The reference is taken before the move hands the resolver to the manager.
    StoredPlaces& resolver = *stored;
    locations->AdoptPlaceResolver(std::move(stored));

    // Positions ascend: the walk meets them in order.
    auto record = [&](IR::Cfg& cfg, const auto* entity, std::uintptr_t handle) {
        IR::LocationManager* own = cfg.GetLocationManager();
        // Graphs sharing the first manager keep only the handle and resolve later; another manager
        // gets the place resolved now, as it does not own the resolver.
        if (own == locations) {
            own->SetPlaceHandle(entity, handle);
        } else {
            own->SetPlace(entity, resolver.Resolve(handle));
        }
    };
    std::uint64_t expressionPosition = 0;
    std::uint64_t symbolPosition = 0;
    std::size_t nextExpression = 0;
    std::size_t nextSymbol = 0;
    std::size_t nextName = 0;
    Walk(
        graphs,
        [&](IR::Cfg& cfg, const IR::Expression* e) {
            // Stored positions strictly ascend, so one forward cursor per list is enough: a
            // position is matched only when the walk reaches it.
            if (nextExpression < expressions.size() &&
                expressions[nextExpression].position == expressionPosition) {
                record(cfg, e, expressions[nextExpression++].handle);
            }
            ++expressionPosition;
        },
        [&](IR::Cfg& cfg, const IR::Symbol* s) {
            if (nextSymbol < symbols.size() && symbols[nextSymbol].position == symbolPosition) {
                record(cfg, s, symbols[nextSymbol++].handle);
            }
            if (nextName < templateNames.size() &&
                templateNames[nextName].first == symbolPosition) {
                // Template names go to the symbol's own graph's manager, whichever it is.
                cfg.GetLocationManager()->SetTemplateName(s, templateNames[nextName++].second);
            }
            ++symbolPosition;
        });
    // Places for positions beyond the graphs.
    if (nextExpression != expressions.size() || nextSymbol != symbols.size() ||
        nextName != templateNames.size()) {
        throw Utility::IOException("Bad data");
    }
    return size;
}

}  // namespace Qor::IO
