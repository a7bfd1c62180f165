#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/sentrel/LineFilter.h"

namespace Qor::Sentrel {

// The lines a unified diff adds or changes, as a line filter: one entry per
// file the diff leaves with added lines, named "/" + its new path (git's "b/"
// prefix removed), so that it matches paths ending in that path at a
// directory boundary; files only deleted from or removed add nothing. Works
// with any context size (`git diff -U0` is the smallest). Text before and
// between files (git's "diff --git", "index", mode lines) is skipped.
//
// Nullopt with a one-line `error` naming the line for a malformed diff: a
// hunk before any "+++" line, a hunk header that is not "@@ -A[,B] +C[,D] @@",
// a hunk shorter than its header says, or text that holds no file at all.
// Empty text is a diff that changes nothing.
std::optional<LineFilter> ParseUnifiedDiff(std::string_view diff, std::string& error);

}  // namespace Qor::Sentrel
