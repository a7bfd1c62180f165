#pragma once

#include <string>
#include <vector>

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

class CommandLine;

// The compile commands of the translation units a subcommand is to read:
//  - with "-- flags": every named file compiled with those flags;
//  - with -p DIR: the commands of DIR/compile_commands.json (all of its files
//    when none are named; a named file it lacks gets the command of its
//    nearest neighbour);
//  - otherwise: for each file, a compile_commands.json found in its directory
//    or above, else "clang++ -std=c++20 FILE".
// Returns false with `error` set when no command can be made (no files, an
// unreadable database).
bool ResolveCompileCommands(const CommandLine& line,
                            std::vector<FrontEnd::CompileCommand>& commands, std::string& error);

}  // namespace Qor::Sentrel
