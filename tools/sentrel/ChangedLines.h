#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/LineFilter.h"

namespace Qor::Sentrel {

// Checking only what changed:
//
//  --line-filter=JSON  the lines to report, as LineFilter.h reads them;
//  --diff              the lines a unified diff on standard input adds
//                      (`git diff -U0 origin/main | sentrel check --diff -p build`).
//
// Only the units that read a file with such lines are checked, and only the
// findings on such lines are reported.
std::vector<CommandLine::OptionSpec> ChangedLinesOptions();

// The filter the options of `line` give (null without them); --diff reads
// `input` to its end. False with a one-line `error` for malformed JSON or a
// malformed diff, or both options at once.
bool ReadChangedLines(const CommandLine& line, std::istream& input,
                      std::shared_ptr<const LineFilter>& filter, std::string& error);

// Keeps the commands of the units that read a file `filter` touches: the
// unit's own file or any file its preprocessor reads (units are preprocessed,
// on up to `jobs` threads, only while some entry of the filter names no
// unit's own file). A unit that cannot be preprocessed is kept: checking it
// says what is wrong.
void KeepChangedUnits(const LineFilter& filter, unsigned jobs,
                      std::vector<FrontEnd::CompileCommand>& commands);

}  // namespace Qor::Sentrel
