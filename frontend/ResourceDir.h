#pragma once

#include <string>

namespace Qor::FrontEnd {

// The resource directory of the Clang the front end was built with (its own
// headers such as <stddef.h> live in its include/ directory). Passing it to
// every compile lets system headers resolve without flags from the user,
// wherever the sentrel executable is installed.
std::string DefaultResourceDir();

}  // namespace Qor::FrontEnd
