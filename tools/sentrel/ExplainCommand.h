#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// `sentrel explain NAME... [--plugin=PATH]`: prints the documentation page of
// every rule the names stand for, in id order, pages separated by a blank
// line. A name is a defect id ("26481"), a symbolic name
// ("NO_POINTER_ARITHMETIC") or anything --checks accepts ("bounds.2",
// "type", "const"). Defect ids are answered from the built-in pages alone;
// other names need the plug-in's catalogue. Exit 0; 1 when a named rule has no
// page; 2 for an unknown name, no name, or a plug-in that cannot be loaded.
int RunExplain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
