#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// `sentrel catalogue [--xml] [--plugin=PATH]`: the plug-in's rules, one block
// per defect (id, name, text, help address), or with --xml the catalogue
// document's bytes exactly as the plug-in holds them. Exit 0, or 2 when the
// plug-in cannot be loaded or the arguments are wrong.
int RunCatalogue(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
