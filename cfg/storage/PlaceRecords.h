#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Qor::IR {
class Cfg;
}  // namespace Qor::IR

namespace Qor::Utility {
class BinaryWriter;
}  // namespace Qor::Utility

namespace Qor::IO {

// The source places of a set of graphs' expressions and declared symbols
// (LocationManager::GetPlace), stored beside the graphs by position: the
// graphs are read back in the same shape, so the n-th expression and the n-th
// symbol met in a fixed walk of them are the ones the places were recorded for.
//
// The walk, per graph in order: each node in id order, the trees of its
// expressions and then of its call arguments, each tree in pre-order; the
// symbols are the graph's function, its formals, each node's operands, and the
// fields of the class a constructor constructs.
//
// Layout: the number of file names and the names (text); the number of
// expression places, each as the distance (varint) from the previous
// position plus one, then the place; the same for symbol places. A place is
// its file's index, begin, end and focus as line and column pairs, a flag
// byte (1: in a system macro, 2: a spelling follows) and, when flagged, the
// spelling's file index, line and column. Last, the template names of
// symbols (LocationManager::GetTemplateName): their number, then each as the
// distance from the previous symbol position plus one and the name (text).
// Write the places after the graphs (WriteUnit), which makes each call's
// target expression, so that the walk meets what the reader will.
void WritePlaces(Utility::BinaryWriter& writer, std::span<IR::Cfg* const> graphs);

// Reads places written for graphs of the same shape from the start of
// `bytes` and records them with each graph's location manager; answers the
// number of bytes they take. The places are checked here, in full, and kept
// (a copy of the bytes) by a place resolver the first graph's location
// manager owns: line and column locations are made only for places asked for
// (LocationManager::GetPlace). Untrusted input: an index, position or flag
// out of range raises IOException ("Bad data"); a short input "End of file".
std::size_t ReadPlaces(std::span<const std::uint8_t> bytes, std::span<IR::Cfg* const> graphs);

}  // namespace Qor::IO
