#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/findings/Finding.h"

namespace Qor::Sentrel {

// One line per finding, in the given order:
//   PATH:LINE:COL: warning: MESSAGE [ID]
// PATH is relative to `base` when the file lies under it (see RelativeTo).
// Findings whose entry of `isError` is true say "error:" instead.
void WriteTextFindings(std::ostream& out, const std::vector<Host::Finding>& findings,
                       const std::string& base, const std::vector<bool>& isError = {});

}  // namespace Qor::Sentrel
