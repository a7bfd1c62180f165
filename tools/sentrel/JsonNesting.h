#pragma once

#include <string_view>

namespace Qor::Sentrel {

// Whether JSON text nests arrays and objects deeper than `limit`. The JSON and
// YAML readers we use recurse once per level, so untrusted documents are
// measured with this (a flat scan) before they are parsed. Text that is not
// JSON is measured all the same; the parser then says what is wrong with it.
bool JsonNestsDeeperThan(std::string_view text, int limit);

// Compilation databases and SARIF logs nest a handful of levels.
inline constexpr int kMaxJsonNesting = 256;

}  // namespace Qor::Sentrel
