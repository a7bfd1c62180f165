/*
 * Turns --line-filter or --diff into a shared LineFilter and picks the units worth checking.
 * ReadChangedLines runs first and gives the filter; ChangedUnits then keeps each unit whose own
 * file the filter touches. Only when some filter entry names a file that is no unit's own file
 * does ChangedUnits look at the other units' inputs, taken from the cache's recorded list or found
 * by preprocessing.
 */
#include "tools/sentrel/ChangedLines.h"

#include <exception>
#include <iterator>

#include "tools/sentrel/ParallelUnits.h"
#include "tools/sentrel/PreprocessedDigest.h"
#include "tools/sentrel/UnifiedDiff.h"

namespace Qor::Sentrel {
namespace {

// Whether some entry of the filter names a file that is no unit's own file
// (a header, or a file outside the run): only then are includes looked at.
bool NamesOtherFiles(const LineFilter& filter,
                     const std::vector<FrontEnd::CompileCommand>& commands) {
    // Matching is by suffix: the entry "a.cpp" matches "/src/a.cpp" and also "/src/ba.cpp". Every
    // entry is compared against every command.
    for (const LineFilter::Entry& entry : filter.Entries()) {
        bool ownFile = false;
        for (const FrontEnd::CompileCommand& command : commands) {
            if (std::string_view(command.file).ends_with(entry.name)) {
                ownFile = true;
                break;
            }
        }
        if (!ownFile) {
            // One entry that matches no unit file is enough to require looking at includes.
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<CommandLine::OptionSpec> ChangedLinesOptions() {
    return {
        {"line-filter", "", true, false,
         "report only on these lines: [{\"name\":\"a.cpp\",\"lines\":[[1,20]]},...]", "JSON"},
        {"diff", "", false, false,
         "report only on the lines a unified diff on standard input adds (git diff -U0)", ""},
    };
}

bool ReadChangedLines(const CommandLine& line, std::istream& input, bool inputIsTerminal,
                      std::shared_ptr<const LineFilter>& filter, std::string& error) {
    const std::optional<std::string> json = line.Value("line-filter");
    // Rejected before either option is read.
    if (json && line.Has("diff")) {
        error = "--line-filter and --diff cannot be given together";
        return false;
    }
    std::optional<LineFilter> read;
    if (json) {
        read = ParseLineFilter(*json, error);
        if (!read) {
            error = "invalid --line-filter: " + error;
            return false;
        }
    } else if (line.Has("diff")) {
        // Refuses before reading, so a terminal is never left waiting for input.
        if (inputIsTerminal) {
            error =
                "--diff reads a unified diff on standard input (git diff -U0 BASE | sentrel "
                "check --diff ...)";
            return false;
        }
        // Reads standard input through to its end.
        const std::string diff{std::istreambuf_iterator<char>(input),
                               std::istreambuf_iterator<char>()};
        read = ParseUnifiedDiff(diff, error);
        if (!read) {
            error = "--diff: malformed diff on standard input: " + error;
            return false;
        }
    }
    // With neither option, `filter` is left as the caller passed it, and the function still
    // returns true.
    if (read) {
        filter = std::make_shared<const LineFilter>(std::move(*read));
    }
    return true;
}

std::vector<std::size_t> ChangedUnits(
    const LineFilter& filter, unsigned jobs, const std::vector<FrontEnd::CompileCommand>& commands,
    const std::function<std::optional<std::vector<std::string>>(std::size_t)>& recordedInputs) {
    // Uses char rather than bool because std::vector<bool> packs bits, so parallel tasks writing
    // different elements would share bytes; separate chars keep those writes apart.
    std::vector<char> keep(commands.size(), 0);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        keep[i] = filter.Touches(commands[i].file) ? 1 : 0;
    }
    if (NamesOtherFiles(filter, commands)) {
        const FrontEnd::FrontEndOptions options;
        ForEachInParallel(commands.size(), jobs, [&](std::size_t i) {
            // A unit already kept for its own file needs no look at its includes.
            if (keep[i] != 0) {
                return;
            }
            std::vector<std::string> files;
            try {
                // The recorded list is used when there is one; preprocessing runs only when the
                // callback gives nullopt.
                if (std::optional<std::vector<std::string>> recorded = recordedInputs(i)) {
                    files = std::move(*recorded);
                } else {
                    std::vector<InputFile> inputs;
                    // A unit that cannot be preprocessed is kept, so the check itself reports the
                    // problem.
                    if (!DigestPreprocessedSource(commands[i], options, "", &inputs)) {
                        keep[i] = 1;
                        return;
                    }
                    for (InputFile& input : inputs) {
                        files.push_back(std::move(input.path));
                    }
                }
            } catch (const std::exception&) {
                // An exception from either source keeps the unit, just like a preprocessing
                // failure.
                keep[i] = 1;
                return;
            }
            for (const std::string& file : files) {
                if (filter.Touches(file)) {
                    keep[i] = 1;
                    return;
                }
            }
        });
    }
    // Indexes are collected in ascending order, so the units are checked in command order.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (keep[i] != 0) {
            kept.push_back(i);
        }
    }
    return kept;
}

}  // namespace Qor::Sentrel
