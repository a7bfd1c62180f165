/*
 * Runs the dump-cfg subcommand. It parses options, resolves and adjusts the compile commands,
 * lowers each unit in parallel through the front end, and prints every function's control-flow
 * graph as text or dot. Each unit writes only to its own UnitOutput, so graphs and diagnostics are
 * printed afterwards in command order, whatever order the threads finish in. The exit status is
 * usage for bad options, failure when any unit did not parse or had errors, and success otherwise.
 */
#include "tools/sentrel/DumpCfgCommand.h"

#include <exception>
#include <memory>
#include <sstream>

#include "cfg/cfg/Cfg.h"
#include "frontend/FrontEnd.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Regex.h"
#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/CompilationInputs.h"
#include "tools/sentrel/CompileCommandAdjustments.h"
#include "tools/sentrel/FrontEndSettings.h"
#include "tools/sentrel/ParallelUnits.h"
#include "tools/sentrel/Subcommands.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::Sentrel {

namespace {

std::vector<CommandLine::OptionSpec> Options() {
    // The subcommand's own options come first; the translation-unit and compile-command options
    // are appended after them.
    std::vector<CommandLine::OptionSpec> specs = {
        {"format", "", true, false, "text (default) or dot", "FORMAT"},
        {"function", "", true, false, "only functions whose name matches", "REGEX"},
        {"help", "h", false, false, "show this help", ""},
    };
    for (CommandLine::OptionSpec& spec : TranslationUnitOptions()) {
        specs.push_back(std::move(spec));
    }
    for (CommandLine::OptionSpec& spec : CompileCommandOptions()) {
        specs.push_back(std::move(spec));
    }
    return specs;
}

// One per command, filled only by the worker that lowers that command.
struct UnitOutput {
    std::string graphs;
    std::vector<std::string> diagnostics;
    FrontEnd::FrontEndStats stats;
    bool failed = false;
};

}  // namespace

int RunDumpCfg(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line(Options());
    const char* usage =
        "usage: sentrel dump-cfg [--format=text|dot] [--function=REGEX] [options] files... "
        "[-- compiler flags]\n";
    if (!line.Parse(arguments)) {
        err << "sentrel dump-cfg: " << line.Error() << "\n" << usage;
        return kExitUsage;
    }
    if (line.Has("help")) {
        out << usage << line.OptionHelp();
        return kExitSuccess;
    }
    std::string format = line.Value("format").value_or("text");
    if (format != "text" && format != "dot") {
        err << "sentrel dump-cfg: unknown format '" << format << "' (text or dot)\n";
        return kExitUsage;
    }
    std::unique_ptr<llvm::Regex> pattern;
    if (std::optional<std::string> text = line.Value("function")) {
        // The pattern is compiled once here; an invalid one ends the run with a usage status
        // before any unit is read.
        pattern = std::make_unique<llvm::Regex>(*text);
        std::string problem;
        if (!pattern->isValid(problem)) {
            err << "sentrel dump-cfg: invalid regular expression '" << *text << "': " << problem
                << "\n";
            return kExitUsage;
        }
    }
    std::string error;
    std::optional<unsigned> jobs = ParseJobs(line, error);
    std::vector<FrontEnd::CompileCommand> commands;
    std::vector<std::string> notices;
    // The checks run in order and stop at the first failure, so `error` holds only that step's
    // message.
    if (!jobs || !ResolveCompileCommands(line, commands, error) ||
        !AdjustCompileCommands(line, commands, notices, error)) {
        err << "sentrel dump-cfg: " << error << "\n" << usage;
        return kExitUsage;
    }
    // Notices, such as a compiler that could not be queried, are printed but do not stop the run.
    for (const std::string& notice : notices) {
        err << "sentrel dump-cfg: " << notice << "\n";
    }

    FrontEnd::FrontEndOptions options;
    options.includeSystemFunctions = line.Has("system-functions");
    if (!LoadCallBehaviourNames(options.callBehaviour, error)) {
        err << "sentrel dump-cfg: " << error << "\n";
        return kExitUsage;
    }
    if (pattern != nullptr) {
        // Matching does not change the pattern, so the units' threads share it.
        const llvm::Regex* regex = pattern.get();
        options.functionFilter = [regex](std::string_view name) {
            return regex->match(llvm::StringRef(name.data(), name.size()));
        };
    }
    bool dot = format == "dot";
    std::vector<UnitOutput> outputs(commands.size());
    // `outputs` is sized before the loop, so workers write only to their own slot and the vector
    // never grows during the parallel part.
    ForEachInParallel(commands.size(), *jobs, [&](std::size_t i) {
        UnitOutput& output = outputs[i];
        std::ostringstream graphs;
        // Called once per lowered function, appending to this unit's buffer.
        auto sink = [&](IR::Cfg& cfg) {
            // Each graph is written whole or not at all.
            std::ostringstream one;
            try {
                if (dot) {
                    cfg.WriteDot(one, true);
                } else {
                    cfg.WriteText(one);
                }
                graphs << one.str();
            } catch (const Utility::RukException&) {
                graphs << "// " << cfg.GetFunctionName()
                       << ": cannot be written: " << Utility::LastAssertion().condition << "\n";
            }
            // A blank line follows every graph, including one that could not be written.
            graphs << "\n";
        };
        try {
            FrontEnd::TranslationUnitResult result =
                FrontEnd::LowerTranslationUnit(commands[i], options, sink);
            output.diagnostics = std::move(result.diagnostics);
            output.stats = result.stats;
            output.failed = !result.parsed || result.hadErrors;
        } catch (const std::exception& failure) {
            // Any std::exception from lowering becomes a diagnostic naming the file. Graphs
            // already written stay, because output.graphs is set after the try.
            output.diagnostics.push_back(commands[i].file + ": error: " + failure.what());
            output.failed = true;
        }
        output.graphs = graphs.str();
    });

    FrontEnd::FrontEndStats total;
    bool failed = false;
    for (const UnitOutput& output : outputs) {
        out << output.graphs;
        for (const std::string& diagnostic : output.diagnostics) {
            err << diagnostic << "\n";
        }
        total.Merge(output.stats);
        // One failed unit makes the exit status a failure, but every unit's output is still
        // printed.
        failed = failed || output.failed;
    }
    if (line.Has("stats")) {
        err << total.ToText();
    }
    return failed ? kExitFailure : kExitSuccess;
}

}  // namespace Qor::Sentrel
