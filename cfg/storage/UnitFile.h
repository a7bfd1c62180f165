#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Utility {
class BinaryReader;
class BinaryWriter;
}  // namespace Qor::Utility

namespace Qor::IO {

// One stored translation unit: a set of graphs with everything they refer to
// (types and class bodies, the symbols of the three partitions, expressions,
// suppressions, locations), written through a storage-manager directory in
// dependency order and read back into fresh managers.
//
// Layout: the tag "SentrelUnit", the unit format version (varint, 1), the
// number of storage managers, per manager its name (text) and version
// (varint) in section order, then the sections in that order ("type",
// "suppression", "location", "extradata", "typesymbol", "globalsymbol",
// "localsymbol", "expression", "cfg"). The "cfg" section holds the graphs in
// the order given to the writer. The "extradata" section (what the expression
// and graph records do not hold) may be missing: the unit then reads with
// those values at their defaults.
//
// Writing: every graph must have been built through `manager` (its type,
// expression, suppression and location managers are the manager's); a graph
// of other managers is the internal error
// !"Graphs of a unit must share their managers". Graphs should be finished;
// writing leaves them unchanged except that each call's GetFunction() is made.
// Writing fails (RukException) on what the graph format cannot hold: EndScope
// nodes, calls without a target, symbols of kinds a reference cannot name.
// I/O failures raise IOException ("End of file", "Cannot open file : <path>").
//
// Reading: the unit is read into a new CfgManager with new type, symbol,
// expression, suppression and location managers; the graphs come back
// finished (temporaries bound) and numbered (EnsureTopoIds), in the order
// written, each dumping (WriteText) as its original did. The input is
// untrusted: any byte string either loads or raises IOException ("Bad data",
// "End of file", the graph version message) or RukException (inconsistent
// ids, kinds, graph invariants); nothing is allocated beyond what the input's
// size can justify. A result holds its own references; nothing else is kept.
struct LoadedUnit {
    Utility::RefPtr<IR::CfgManager> manager;
    std::vector<Utility::RefPtr<IR::Cfg>> graphs;
};

void WriteUnit(Utility::BinaryWriter& writer, IR::CfgManager* manager,
               std::span<IR::Cfg* const> graphs);
std::vector<std::uint8_t> WriteUnitToMemory(IR::CfgManager* manager,
                                            std::span<IR::Cfg* const> graphs);
// Creates or truncates the file.
void WriteUnitToFile(const std::string& path, IR::CfgManager* manager,
                     std::span<IR::Cfg* const> graphs);

// The reader must know its size (memory and regular files do) for counts to be
// checked against it; ReadUnitFromFile reads other files into memory first.
LoadedUnit ReadUnit(Utility::BinaryReader& reader);
LoadedUnit ReadUnitFromMemory(const void* data, std::size_t size);
LoadedUnit ReadUnitFromFile(const std::string& path);

}  // namespace Qor::IO
