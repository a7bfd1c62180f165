#pragma once

#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "tools/sentrel/CommandLine.h"

namespace Qor::Sentrel {

// The options that change compile commands before they are used:
//
//  --extra-arg=ARG         appended to every command;
//  --extra-arg-before=ARG  put right after the compiler;
//  --query-driver=GLOBS    comma-separated globs of compiler paths that may be
//                          run. A command whose compiler (made absolute from
//                          its directory, or found on PATH) matches one is run
//                          once per distinct compiler, language and flags that
//                          matter (-std, -ansi, target, -m32/-m64, sysroot,
//                          -nostdinc, -stdlib) to learn its default language
//                          standard, target and system include directories;
//                          the command then gets the ones it does not set
//                          itself. No compiler is ever run without a match.
std::vector<CommandLine::OptionSpec> CompileCommandOptions();

// Applies the options of `line` to every command. A compiler that cannot be
// queried leaves its commands as they are, with one line in `notices`. False
// with `error` for a malformed glob.
bool AdjustCompileCommands(const CommandLine& line, std::vector<FrontEnd::CompileCommand>& commands,
                           std::vector<std::string>& notices, std::string& error);

// What to add to the line saying a unit did not compile: a hint that
// --query-driver may help when the command names a compiler other than Clang
// and no --query-driver was given; otherwise empty.
std::string DidNotCompileHint(const FrontEnd::CompileCommand& command, bool queryDriverGiven);

}  // namespace Qor::Sentrel
