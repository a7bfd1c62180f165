#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/configuration/NumberSet.h"

namespace Qor::Configuration {

// Reading a setting's text as a typed value. `setting` is the setting's name:
// flag names are looked up among its registered flag names, and it appears
// in messages. Every function raises Qor::Utility::ValueError for malformed
// text and never reads outside `text`.

// Flag names are at most this long; reading stops after that many characters.
constexpr std::size_t kMaxFlagNameLength = 99;
// The most bytes one list reads from response files, all files together.
constexpr std::size_t kMaxResponseFileBytes = std::size_t{64} << 20;

// false for "", "0", "false", "no"; true for "1", "true", "yes" (words in any
// case); nothing for every other text.
std::optional<bool> ParseBoolText(std::string_view text);

// One decimal number or flag name at `pos` (after white space); `pos` moves
// past it. Decimal numbers outside the 64-bit range are rejected.
std::int64_t ParseNumberOrFlagName(std::string_view text, std::size_t& pos,
                                   std::string_view setting);

// 0 for the empty text; otherwise one number or flag name and nothing after it.
std::int64_t ParseNumberText(std::string_view text, std::string_view setting);

// Items separated by ';' or ',' with white space around them; an item is a
// number or flag name, or a range A-B (B not below A) of every number from A to B.
NumberSet ParseNumberSetText(std::string_view text, std::string_view setting);

// The text cut at each ';': empty pieces are skipped, the others are trimmed
// of white space. With `expandResponseFiles`, an item "@name" is replaced by
// the lines of the file `name` (lines are not expanded again, so a file that
// names itself is read once). Only regular files are read.
std::vector<std::string> SplitListText(std::string_view text, bool expandResponseFiles);

}  // namespace Qor::Configuration
