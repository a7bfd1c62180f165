#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "tools/sentrel/CommandLine.h"

namespace Qor::Sentrel {

// --shard=K/N: this run checks the K-th of N parts of the units (1 <= K <=
// N). A unit's part comes from a stable hash (FNV-1a) of its file's path
// relative to the current directory (absolute when outside it), so jobs on
// machines that check the project out in the same place split it alike and
// the N parts together hold every unit once.
std::vector<CommandLine::OptionSpec> ShardOptions();

struct Shard {
    unsigned index = 0;  // 0-based
    unsigned count = 1;
};

// Nullopt with `error` for a malformed value.
std::optional<Shard> ParseShard(const std::string& text, std::string& error);

// The part (0-based) of `count` that `file` belongs to, relative to `base`.
unsigned ShardOf(const std::string& file, const std::string& base, unsigned count);

// Keeps the commands of the --shard given in `line` (all without one). False
// with `error` for a malformed value.
bool KeepShard(const CommandLine& line, std::vector<FrontEnd::CompileCommand>& commands,
               std::string& error);

}  // namespace Qor::Sentrel
