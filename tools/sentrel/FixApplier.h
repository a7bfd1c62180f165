#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/findings/Finding.h"

namespace Qor::Sentrel {

// What applying fixes did.
struct FixOutcome {
    // Fixes applied; the same fix from several units or instantiations counts once.
    std::size_t applied = 0;
    // Files rewritten.
    std::size_t files = 0;
    // One line per fix left out: "FILE:LINE:COLUMN: [ID] MESSAGE: REASON".
    std::vector<std::string> skipped;
};

// Applies the fixes that `findings` carry (`sentrel check --fix`). A fix is
// the code edits of one finding (CodeEdits.h); it is applied whole or not at
// all. Identical fixes are applied once, and an edit that several fixes
// share is made once. Fixes that insert different texts at one place
// conflict, and so does a fix whose edit lies outside its file or whose file
// cannot be read or written: such fixes are skipped and named. Each file is
// written to a temporary file beside it that is then renamed over it, so a
// reader sees the old or the new text, never half of it; the file keeps its
// permissions.
FixOutcome ApplyFixes(const std::vector<Host::Finding>& findings);

}  // namespace Qor::Sentrel
