/*
 * Turns the arguments of `sentrel check` into a CheckOptions. Options builds the accepted option
 * list from this command's own entries plus those of the shard, changed-lines, config-file,
 * compile-command and translation-unit helpers. CommandLine parses the arguments against that
 * list, and ParseCheckOptions copies each value into the struct, rejecting a bad format, regex,
 * cache size or job count. After the plain options, the compile commands are resolved, adjusted,
 * sharded and paired with project configurations in that order, each step working on what the
 * previous one left in `options`. Parsing stops at the first failure with a one-line reason and
 * ParseOutcome::UsageError.
 */
#include "tools/sentrel/CheckOptions.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Regex.h"
#include "tools/sentrel/ChangedLines.h"
#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/CompilationInputs.h"
#include "tools/sentrel/CompileCommandAdjustments.h"
#include "tools/sentrel/ConfigFileOptions.h"
#include "tools/sentrel/IrCacheSize.h"
#include "tools/sentrel/ReportPaths.h"
#include "tools/sentrel/Shard.h"

namespace Qor::Sentrel {
namespace {

// Printed ahead of OptionHelp(), which lists each spec of Options() in order, so this text ends at
// the "options:" heading.
constexpr const char* kUsage =
    "usage: sentrel check [options] [files...] [-- compiler flags]\n"
    "\n"
    "Checks C and C++ translation units against the bounds and type profiles and\n"
    "reports findings. Units come from a compilation database (-p DIR; files named\n"
    "as well restrict the run to them) or are the named files compiled with the\n"
    "flags after \"--\". The profiles are C++ guidelines: units compiled as C are\n"
    "skipped with a note unless --c-units is given.\n"
    "\n"
    "--checks takes a comma-separated list of profile and rule names (\"bounds\",\n"
    "\"type\", \"bounds0.200000\"), rule tags (\"bounds.2\"), defect ids (\"26482\"),\n"
    "\"const\" for the const and annotation checker and \"*\" for every registered\n"
    "rule; \"-NAME\" removes. A list that adds starts from nothing, a list that\n"
    "only removes starts from every registered rule.\n"
    "\n"
    "Exit status: 0 no findings, 1 findings, 2 usage error, missing file or a unit\n"
    "that did not compile.\n"
    "\n"
    "options:\n";

// The order of the returned list is the order of the help text, and the helpers' specs follow this
// command's own.
std::vector<CommandLine::OptionSpec> Options() {
    std::vector<CommandLine::OptionSpec> specs = {
        {"checks", "", true, false, "rules to report (see above)", "LIST"},
        {"format", "", true, false, "text (default) or sarif", "FORMAT"},
        {"output", "o", true, false, "write the report to FILE", "FILE"},
        {"header-filter", "", true, false, "also report findings in headers whose path matches",
         "REGEX"},
        {"system-headers", "", false, false,
         "analyse functions of system headers and report there (with --header-filter)", ""},
        {"setting", "", true, true, "forward a setting: NAME=VALUE or [Function=f]:NAME=VALUE",
         "TEXT"},
        {"baseline", "", true, false, "report only findings not in this earlier SARIF log", "FILE"},
        {"sarif-root", "", true, false,
         "directory SARIF file names are relative to (default: current)", "DIR"},
        {"c-units", "", false, false,
         "check units compiled as C too (by default they are skipped with a note)", ""},
        {"ir-cache", "", true, false, "keep each unit's lowered IR in DIR and reuse it", "DIR"},
        {"ir-cache-size", "", true, false,
         "after a run, remove least recently used cache entries past SIZE (default 2G)", "SIZE"},
        {"plugin", "", true, false, "checker plug-in (default: ../lib/libombrix.so)", "PATH"},
        {"fix", "", false, false,
         "apply the edits findings carry (const suggestions) to the source files", ""},
        {"quiet", "q", false, false, "no progress line or summary", ""},
        {"no-paths", "", false, false,
         "leave out why-paths (text notes, SARIF codeFlows) of uninitialised findings", ""},
        {"help", "h", false, false, "show this help", ""},
    };
    for (CommandLine::OptionSpec& spec : ShardOptions()) {
        specs.push_back(std::move(spec));
    }
    for (CommandLine::OptionSpec& spec : ChangedLinesOptions()) {
        specs.push_back(std::move(spec));
    }
    for (CommandLine::OptionSpec& spec : ConfigFileOptions()) {
        specs.push_back(std::move(spec));
    }
    for (CommandLine::OptionSpec& spec : CompileCommandOptions()) {
        specs.push_back(std::move(spec));
    }
    // The shared --system-functions spec is dropped, so the parser rejects it for this command.
    // --stats is kept, with help text that says what this command counts.
    for (CommandLine::OptionSpec& spec : TranslationUnitOptions()) {
        if (spec.name != "system-functions") {
            if (spec.name == "stats") {
                spec.help = "print counts of units, functions, nodes, expressions, fallbacks";
            }
            specs.push_back(std::move(spec));
        }
    }
    return specs;
}

// On a filesystem error the path is returned as given. Otherwise "." and ".." parts are removed
// lexically, without resolving links: "a/../b" from /w gives "/w/b".
std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

// Options filled before an error keep their values, because parsing stops at the first error.
ParseOutcome ParseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options,
                               std::ostream& out, std::string& error) {
    CommandLine line(Options());
    if (!line.Parse(arguments)) {
        error = line.Error();
        return ParseOutcome::UsageError;
    }
    // Help is answered before any value is checked, so "--help --format=xml" still prints help
    // rather than an error.
    if (line.Has("help")) {
        out << kUsage << line.OptionHelp();
        return ParseOutcome::Help;
    }
    // Stays nullopt when --checks is not given, which is distinct from "--checks=" with an empty
    // list.
    options.checks = line.Value("checks");
    const std::string format = line.Value("format").value_or("text");
    if (format == "text") {
        options.format = CheckOptions::Format::Text;
    } else if (format == "sarif") {
        options.format = CheckOptions::Format::Sarif;
    } else {
        error = "unknown format '" + format + "' (text or sarif)";
        return ParseOutcome::UsageError;
    }
    options.output = line.Value("output").value_or("");
    if (std::optional<std::string> filter = line.Value("header-filter")) {
        // The pattern is compiled and validated once here and then shared through the shared_ptr.
        // An invalid pattern such as "(" gives llvm's reason in the usage error.
        auto regex = std::make_shared<llvm::Regex>(llvm::StringRef(filter->data(), filter->size()));
        std::string reason;
        if (!regex->isValid(reason)) {
            error = "invalid --header-filter '" + *filter + "': " + reason;
            return ParseOutcome::UsageError;
        }
        options.headerFilter = std::move(regex);
    }
    options.systemHeaders = line.Has("system-headers");
    options.cUnits = line.Has("c-units");
    options.settings = line.Values("setting");
    options.stats = line.Has("stats");
    options.quiet = line.Has("quiet");
    options.paths = !line.Has("no-paths");
    options.fix = line.Has("fix");
    options.baseline = line.Value("baseline").value_or("");
    // The SARIF root defaults to the current directory and is always made absolute:
    // "--sarif-root=.." given from /w/b gives /w.
    options.sarifRoot = Absolute(line.Value("sarif-root").value_or(CurrentDirectory()));
    options.irCache = line.Value("ir-cache").value_or("");
    // irCacheSize stays nullopt without the option. A text that ParseIrCacheSize rejects becomes a
    // usage error; there is no fallback to a default.
    if (std::optional<std::string> size = line.Value("ir-cache-size")) {
        options.irCacheSize = ParseIrCacheSize(*size);
        if (!options.irCacheSize) {
            error = "invalid --ir-cache-size '" + *size + "' (a size such as 512M or 2G)";
            return ParseOutcome::UsageError;
        }
    }
    options.plugin = line.Value("plugin").value_or("");
    // ParseJobs writes `error` itself, so no message is added here.
    std::optional<unsigned> jobs = ParseJobs(line, error);
    if (!jobs) {
        return ParseOutcome::UsageError;
    }
    options.jobs = *jobs;
    // --dump-config ends the parse before any input file, database or stdin is read, and on
    // success it is reported as Help, like --help.
    if (line.Has("dump-config")) {
        return DumpConfig(line, options, out, error) ? ParseOutcome::Help
                                                     : ParseOutcome::UsageError;
    }
    // The last argument tells ReadChangedLines whether standard input is a terminal. The steps
    // short-circuit in order: commands are resolved before they are adjusted (which may add
    // notices), the shard is taken from the adjusted list, and project configs are read last so
    // unitConfigs lines up with the final commands. Each step sets `error` itself.
    if (!ReadChangedLines(line, std::cin, ::isatty(STDIN_FILENO) != 0, options.lineFilter, error) ||
        !ResolveCompileCommands(line, options.commands, error) ||
        !AdjustCompileCommands(line, options.commands, options.notices, error) ||
        !KeepShard(line, options.commands, error) || !ReadProjectConfigs(line, options, error)) {
        return ParseOutcome::UsageError;
    }
    // Set only once every step above has succeeded.
    options.queryDriver = line.Has("query-driver");
    return ParseOutcome::Run;
}

}  // namespace Qor::Sentrel
