#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// sentrel dump-cfg [--format=text|dot] [--function=REGEX] [options] files... [-- flags]
//
// Lowers the translation units and writes the graph of every function whose
// IR name the (POSIX extended) regular expression finds a match in (all functions without one),
// as the text dump or in the dot language, unit by unit in the order given.
// The units' commands are adjusted as check adjusts them (--query-driver,
// --extra-arg, --extra-arg-before; CompileCommandAdjustments.h).
// Exit code 0; 1 when a unit could not be parsed or had compile errors (its
// graphs are still written); 2 on a usage error.
int RunDumpCfg(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
