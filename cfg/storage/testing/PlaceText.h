#pragma once

// Source places as text, for tests that compare the places of IR before and
// after a round trip through storage.

#include <string>

#include "cfg/cfg/Location.h"

namespace Qor::IO::Testing {

// "FILE:LINE:COL" for begin, end, focus and spelling ("-" for a missing one),
// then " system" when the place is in a system macro; "none" for no place.
std::string DescribePlace(const IR::SourcePlace* place);

}  // namespace Qor::IO::Testing
