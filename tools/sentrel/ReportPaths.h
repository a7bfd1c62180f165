#pragma once

#include <string>
#include <string_view>

namespace Qor::Sentrel {

// How a finding's file is shown: relative to `base` (an absolute directory)
// when the file lies under it, else as it is. "/w/p/src/a.cpp" under "/w/p"
// is "src/a.cpp".
std::string RelativeTo(std::string_view file, std::string_view base);

// A path as a URI reference: each byte outside the unreserved characters and
// '/' percent-encoded. An absolute path becomes a "file://" URI.
std::string PathToUri(std::string_view path);

// The current directory (absolute), or "." when it cannot be told.
std::string CurrentDirectory();

}  // namespace Qor::Sentrel
