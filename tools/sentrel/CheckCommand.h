#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// `sentrel check`: lowers each translation unit, runs the checker plug-in's
// extensions over every function, and reports the findings as text or SARIF.
// Exit codes: 0 no findings, 1 findings, 2 usage error, missing file or a
// unit that did not compile (the other units are still checked).
int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
