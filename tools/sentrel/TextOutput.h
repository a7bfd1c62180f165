#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/findings/Finding.h"

namespace Qor::Sentrel {

// One line per finding, in the given order:
//   PATH:LINE:COL: warning: MESSAGE [ID]
// followed, for a finding in code that a user's macro produced, by
//   PATH:LINE:COL: note: MESSAGE
// at the place the macro spells the code, and by one such note per step of
// the finding's path (why it holds). PATH is relative to `base` when the
// file lies under it (see RelativeTo). Findings whose entry of `isError` is
// true say "error:" instead of "warning:".
void WriteTextFindings(std::ostream& out, const std::vector<Host::Finding>& findings,
                       const std::string& base, const std::vector<bool>& isError = {});

// The note's message at a macro's spelling of the code.
inline constexpr const char* kMacroSpellingNote = "the code comes from this macro body";

}  // namespace Qor::Sentrel
