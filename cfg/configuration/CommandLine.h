#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cfg/configuration/Context.h"

namespace Qor::Configuration {

// Command-line switches that assign settings.
//
// A switch (the argument without its leading '-' or '/') is one of:
//   NAME=VALUE              gives setting NAME the value for every context
//   NAME                    the same with the value "true"
//   [CONTEXT]:NAME=VALUE    gives the value only for queries matching CONTEXT,
//                           e.g. [Function=f]:DebugFlags=3 or [Tool=t,File=a.cpp]:X=1
//   REFINE=[CONTEXT]        narrows every registered setting to CONTEXT
//   HELP, HELP:TOPIC, ??    prints the settings help (all groups, or the group
//                           or setting TOPIC) to standard output
//   SETTINGS=FILE           accepted; settings files are not read (a notice says so)
// Switches of the host tool (Input, GlobalAsaPath, NoLogo, Suppress, Quiet,
// Output, Append, IncludePaths, as case-insensitive prefixes) are left alone.
// Keywords and setting names are matched without regard to case.
//
// Problems the parser finds (malformed switch, context without ']', unknown
// setting when asked to report it, ...) are reported as one-line notices
// through the diagnostic sink (Diagnostics.h; standard error by default) and
// the parser goes on. A value tree that would grow past its limit raises
// Qor::Utility::ValueError out of ProcessSwitch.
//
// For a tool that forwards its own options, e.g. `--setting 'NAME=VALUE'` or
// `--setting '[Function=f]:NAME=VALUE'`: call ProcessSwitch(text, true) with
// the option's text, inside a ScopedDiagnosticSink when it wants to show or
// count the notices itself, and catch ValueError.

// Processes argv[1] to argv[argc-1] as switches. An exception that escapes
// reports "Configuration: Unknown exception" through the diagnostic sink and ends the
// process with exit status 1.
void ParseCommandLine(int argc, const char* const* argv, bool reportUnknownSettings);
// The same for wide (UTF-16) arguments, each converted to UTF-8 text of at
// most 1000 bytes (cut at a character boundary); unknown settings are reported.
void ParseCommandLine(int argc, const char16_t* const* argv);

// ParseCommandLine without ending the process: stops at the first exception
// and returns its message ("Unknown exception" when it has none), or nothing
// when every switch was processed.
std::optional<std::string> TryParseCommandLine(int argc, const char* const* argv,
                                               bool reportUnknownSettings);
std::optional<std::string> TryParseCommandLine(int argc, const char16_t* const* argv);

// Processes one switch text (without its leading '-' or '/').
void ProcessSwitch(std::string_view text, bool reportUnknownSettings);

// Reads a context "[item,item,...]" at `cursor`, where an item is NAME or
// NAME=VALUE naming a Context attribute. When the cursor does not start with
// '[' nothing is read. Otherwise `context` is cleared and the items are
// applied; at the closing ']' the cursor moves past it and the result is
// true. Without ']' the cursor stays, the items read so far remain applied, a
// notice is reported and the result is false.
bool ParseContext(std::string_view& cursor, Context& context);

// Splits "name = value" at the first '=': both sides trimmed of spaces,
// result true. Without '=' the name is the trimmed text, the value empty and
// the result false. A name or value holding ',', '[' or ']' is still used
// (and a notice reported).
bool SplitAssignment(std::string_view text, std::string& name, std::string& value);

}  // namespace Qor::Configuration
