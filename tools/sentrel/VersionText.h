#pragma once

#include <ostream>

namespace Qor::Sentrel {

// `sentrel --version`: the command's version, then the checker plug-in it
// loads by default and its catalogue's version: the number of rules, the
// latest rule version of each profile ("bounds 0.4") and a digest of the
// catalogue document, which changes with any change of the rules' texts,
// names or ids. A plug-in that cannot be loaded is said on its line; the
// command's version is printed regardless. Returns the exit code (0).
int WriteVersion(std::ostream& out);

}  // namespace Qor::Sentrel
