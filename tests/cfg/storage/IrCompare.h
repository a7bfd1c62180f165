#pragma once

// Field-by-field comparison of graphs from two different sets of managers:
// types, symbols and expressions are compared by content, recursively (with
// explicit stacks), nodes by id. Returns the first difference found, or an
// empty text.

#include <string>

#include "cfg/cfg/Cfg.h"

namespace Qor::IO::Testing {

std::string DescribeDifference(IR::Cfg* original, IR::Cfg* readBack);

}  // namespace Qor::IO::Testing
