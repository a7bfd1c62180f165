#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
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
// malformed diff, both options at once, or --diff with an input that is a
// terminal (a diff is piped in; nobody types one).
bool ReadChangedLines(const CommandLine& line, std::istream& input, bool inputIsTerminal,
                      std::shared_ptr<const LineFilter>& filter, std::string& error);

// The indexes of the units of `commands` that read a file `filter` touches:
// the unit's own file or any file its preprocessor reads. While some entry of
// the filter names no unit's own file, the other units' files are looked at:
// those `recordedInputs(i)` lists (the files an IR cache saw the unit read),
// else those preprocessing the unit reads (on up to `jobs` threads). A unit
// that cannot be preprocessed is kept: checking it says what is wrong.
std::vector<std::size_t> ChangedUnits(
    const LineFilter& filter, unsigned jobs, const std::vector<FrontEnd::CompileCommand>& commands,
    const std::function<std::optional<std::vector<std::string>>(std::size_t)>& recordedInputs);

}  // namespace Qor::Sentrel
