#pragma once

#include <string>

namespace Qor::FrontEnd::Testing {

// Lowers a C++ file (compiled as C++20) and returns the text dump of every
// graph in the order the front end made them. After each graph come the
// marks the dump does not show: the ids of compiler-generated nodes and the
// annotations of the formals, the function kind when it is not 0; with
// `locations`, each node's place as "id file:line:col"; with `types`, the
// bodies of the classes the formals' types lead to. Every graph must also pass Cfg::Validate(); a
// failure is reported in the text. Compile errors are appended as "error:" lines.
std::string DumpFile(const std::string& path, bool locations, bool types);

}  // namespace Qor::FrontEnd::Testing
