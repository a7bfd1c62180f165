/*
 * Runs `sentrel check`. It parses options and settings, loads the plug-in and the rule choices,
 * reads the optional baseline, opens the IR cache, and picks the units to check (all of them or
 * the changed ones). Each unit is analysed on a parallel task, from an intact cache entry when one
 * exists, or else by lowering it through the front end and storing the result. The per-unit
 * outcomes then go through merging, line filtering, comment suppression, fingerprinting and
 * baseline removal before a text or SARIF report and optional fixes. Outcomes are kept by unit
 * position, so messages and findings come out in unit order whatever order the threads finish in.
 */
#include "tools/sentrel/CheckCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "cfg/configuration/CommandLine.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "host/HeapPages.h"
#include "host/findings/Fingerprint.h"
#include "host/findings/RuleSelection.h"
#include "host/findings/SourceFiles.h"
#include "host/paths/ConstSettings.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Regex.h"
#include "tools/sentrel/Baseline.h"
#include "tools/sentrel/ChangedLines.h"
#include "tools/sentrel/CheckOptions.h"
#include "tools/sentrel/CompileCommandAdjustments.h"
#include "tools/sentrel/FixApplier.h"
#include "tools/sentrel/FrontEndSettings.h"
#include "tools/sentrel/IrCache.h"
#include "tools/sentrel/IrCacheSize.h"
#include "tools/sentrel/LineFilter.h"
#include "tools/sentrel/ParallelUnits.h"
#include "tools/sentrel/PluginHost.h"
#include "tools/sentrel/Progress.h"
#include "tools/sentrel/ReportPaths.h"
#include "tools/sentrel/SarifOutput.h"
#include "tools/sentrel/Subcommands.h"
#include "tools/sentrel/TextOutput.h"
#include "tools/sentrel/UnitChoices.h"
#include "tools/sentrel/UnitLanguage.h"
#include "utility/ValueError.h"

#ifndef SENTREL_VERSION
// Used when the build does not define a version.
#define SENTREL_VERSION "0.0.0"
#endif

namespace Qor::Sentrel {
namespace {

const std::string kName = "sentrel check: ";

// Each parallel task writes only its own UnitOutcome, so the tasks share no result state.
struct UnitOutcome {
    std::vector<std::vector<Host::Finding>> functions;  // one group per function
    Host::DropCounts drops;
    std::vector<std::string> messages;
    FrontEnd::FrontEndStats stats;
    bool failed = false;
};

// Locations name files by their real paths (links resolved).
std::string Normal(std::string_view path) {
    // weakly_canonical resolves the existing part of the path; on an error the path is only
    // normalized lexically, so "a/./b/../c.h" becomes "a/c.h".
    std::error_code error;
    std::filesystem::path real =
        std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error ? std::filesystem::path(path).lexically_normal().string() : real.string();
}

// Which files of a unit report findings: its main file always, headers when
// the header filter matches them. Every finding in a header asks; the answer
// (a path resolved on disk and a regular expression matched) is kept per file.
std::function<bool(std::string_view)> ReportedFiles(const std::string& mainFile,
                                                    std::shared_ptr<llvm::Regex> headerFilter) {
    // Held by shared_ptr so every copy of the returned function shares one cache; std::less<> lets
    // a string_view look up a std::string key without building a string.
    auto known = std::make_shared<std::map<std::string, bool, std::less<>>>();
    return [main = Normal(mainFile), headerFilter, known](std::string_view file) {
        // The raw spelling is compared before any normalizing; the main file was normalized once,
        // when it was captured.
        if (file == main) {
            return true;
        }
        if (auto found = known->find(file); found != known->end()) {
            return found->second;
        }
        const std::string normal = Normal(file);
        // A header spelled differently from the main file but normalizing to it counts as the main
        // file; with no header filter, only the main file reports.
        const bool reported =
            normal == main || (headerFilter != nullptr &&
                               headerFilter->match(llvm::StringRef(normal.data(), normal.size())));
        // Keyed by the spelling that was asked about, so two spellings of one file get separate
        // entries.
        known->emplace(file, reported);
        return reported;
    };
}

// Applies the --setting texts through the configuration's switch processing.
bool ApplySettings(const std::vector<std::string>& settings, std::ostream& err) {
    // Registers the built-in and const settings before any switch names them.
    Configuration::EnsureBuiltinSettings();
    Host::EnsureConstSettings();
    for (const std::string& text : settings) {
        std::vector<std::string> notices;
        // The sink lasts for one text, so each notice is printed together with the setting that
        // produced it.
        Configuration::ScopedDiagnosticSink sink(
            [&notices](std::string_view line) { notices.emplace_back(line); });
        try {
            Configuration::ProcessSwitch(text, true);
        } catch (const Utility::ValueError& failure) {
            err << kName << "--setting '" << text << "': " << failure.what() << "\n";
            // Stops at the first failing setting; the settings before it stay applied.
            return false;
        }
        for (const std::string& notice : notices) {
            err << kName << "--setting '" << text << "': " << notice << "\n";
        }
    }
    return true;
}

// --ir-cache, else the settings: "CFGDatabase" inside "RunDirectory" when
// the latter is set. Empty: no cache.
std::string CacheDirectory(const CheckOptions& options) {
    // An explicit --ir-cache wins over the settings.
    if (!options.irCache.empty()) {
        return options.irCache;
    }
    const Configuration::Setting* run = Configuration::FindSetting("RunDirectory");
    const Configuration::Setting* database = Configuration::FindSetting("CFGDatabase");
    if (run == nullptr || database == nullptr) {
        return {};
    }
    const std::string directory = run->GetText(Configuration::Context());
    // An empty RunDirectory means no cache, even when CFGDatabase is set.
    if (directory.empty()) {
        return {};
    }
    return (std::filesystem::path(directory) / database->GetText(Configuration::Context()))
        .string();
}

void WriteSummary(std::ostream& err, const Progress& progress, std::size_t units,
                  const FrontEnd::FrontEndStats& stats, const std::vector<Host::Finding>& findings,
                  std::size_t byPragma, std::size_t byComment, std::size_t inBaseline) {
    // A std::map keeps the rule ids in ascending order for the summary.
    std::map<int, std::size_t> byRule;
    for (const Host::Finding& finding : findings) {
        ++byRule[finding.id];
    }
    std::ostringstream rules;
    for (const auto& [id, count] : byRule) {
        // tellp() is zero only before the first entry, so no separator leads: "3: 2, 7: 1".
        rules << (rules.tellp() == 0 ? "" : ", ") << id << ": " << count;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", progress.ElapsedSeconds());
    err << "sentrel: " << units << " translation unit" << (units == 1 ? "" : "s") << ", "
        << stats.functions << " function" << (stats.functions == 1 ? "" : "s") << ", "
        << findings.size() << " finding" << (findings.size() == 1 ? "" : "s")
        << (byRule.empty() ? "" : " (" + rules.str() + ")") << "; suppressed: " << byPragma
        << " by pragma, " << byComment << " by comment";
    if (inBaseline != 0) {
        err << ", " << inBaseline << " in the baseline";
    }
    err << "; " << seconds << " s\n";
}

}  // namespace

int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    std::string error;
    // ParseCheckOptions receives `out`, so the Help case has already printed there.
    switch (ParseCheckOptions(arguments, options, out, error)) {
        case ParseOutcome::Help:
            return kExitSuccess;
        case ParseOutcome::UsageError:
            err << kName << error << "\n";
            return kExitUsage;
        case ParseOutcome::Run:
            break;
    }
    // These settings are registered before the configuration and the --setting texts are applied,
    // so both can set them.
    RegisterIrCacheSizeSetting();
    RegisterFrontEndSettings();
    for (const std::string& notice : options.notices) {
        err << kName << notice << "\n";
    }
    // Settings from the configuration are applied first and the --setting texts after them; either
    // failing gives the usage exit.
    if (!ApplyConfigSettings(options, err) || !ApplySettings(options.settings, err)) {
        return kExitUsage;
    }
    FrontEnd::FrontEndOptions frontEnd;
    frontEnd.membersSetByHelpers = MembersSetByHelpers();
    if (!LoadCallBehaviourNames(frontEnd.callBehaviour, error)) {
        err << kName << error << "\n";
        return kExitUsage;
    }

    std::unique_ptr<PluginHost> host = PluginHost::Load(
        options.plugin.empty() ? PluginHost::DefaultPath() : options.plugin, error);
    if (!host) {
        err << kName << error << "\n";
        return kExitUsage;
    }
    UnitChoices choices;
    // Select runs only after Resolve succeeds, and it gets the union of all units' selected rules.
    if (!choices.Resolve(options, host->GetRuleNames(), error) ||
        !host->Select(choices.AllSelected(), error)) {
        err << kName << error << "\n";
        return kExitUsage;
    }
    std::optional<Baseline> baseline;
    if (!options.baseline.empty()) {
        baseline = Baseline::Read(options.baseline, error);
        if (!baseline) {
            err << kName << error << "\n";
            return kExitUsage;
        }
    }

    std::optional<IrCache> cache;
    std::uint64_t cacheSize = 0;
    if (std::string directory = CacheDirectory(options); !directory.empty()) {
        cache.emplace(directory);
        // The size option overrides the setting; a size setting that cannot be read ends the run.
        std::optional<std::uint64_t> size =
            options.irCacheSize ? options.irCacheSize : IrCacheSizeFromSettings(error);
        if (!size) {
            err << kName << error << "\n";
            return kExitUsage;
        }
        cacheSize = *size;
    }

    // The units to check: all, or those reading a changed file.
    std::vector<std::size_t> units(options.commands.size());
    // By default every command index is checked, in ascending order.
    std::iota(units.begin(), units.end(), std::size_t{0});
    if (options.lineFilter) {
        // Gives recorded inputs only when a cache is in use; the options are built the same way as
        // in the per-unit task, with that unit's system-header choice.
        units = ChangedUnits(*options.lineFilter, options.jobs, options.commands,
                             [&](std::size_t i) -> std::optional<std::vector<std::string>> {
                                 if (!cache) {
                                     return std::nullopt;
                                 }
                                 FrontEnd::FrontEndOptions unitOptions = frontEnd;
                                 unitOptions.includeSystemFunctions =
                                     choices.ForUnit(i).systemHeaders;
                                 return cache->RecordedInputs(options.commands[i], unitOptions);
                             });
    }

    // Progress is shown only when not quiet and standard error is a terminal; the closing summary
    // depends on this too.
    Progress progress(err, !options.quiet && StandardErrorIsTerminal(), units.size());
    std::vector<UnitOutcome> outcomes(units.size());
    // Prepares the heap for no more threads than there are units: 8 jobs and 3 units give 3.
    Host::PrepareHeap(static_cast<unsigned>(std::min<std::size_t>(options.jobs, units.size())));
    ForEachInParallel(units.size(), options.jobs, [&](std::size_t unit) {
        Host::AdviseHeapGrowth();
        // `unit` is a position in `units` and in `outcomes`; `i` is the command index, which is
        // what commands and choices use.
        const std::size_t i = units[unit];
        const FrontEnd::CompileCommand& command = options.commands[i];
        UnitOutcome& outcome = outcomes[unit];
        std::error_code missing;
        // A missing file counts as a failure, and it still advances progress.
        if (!std::filesystem::is_regular_file(command.file, missing)) {
            outcome.messages.push_back(command.file + ": error: no such file");
            outcome.failed = true;
            progress.UnitDone(command.file);
            return;
        }
        // A unit compiled as C is only noted and is not counted as a failure.
        if (!options.cUnits && IsCompiledAsC(command)) {
            // The profiles are C++ guidelines: their advice (spans, C++ casts,
            // constructors) does not apply to C.
            outcome.messages.push_back(command.file +
                                       ": note: skipped, compiled as C (--c-units checks it)");
            progress.UnitDone(command.file);
            return;
        }
        const UnitChoices::Unit& choice = choices.ForUnit(i);
        FrontEnd::FrontEndOptions unitOptions = frontEnd;
        unitOptions.includeSystemFunctions = choice.systemHeaders;
        Host::DefectFilter filter;
        filter.selected = choice.selected;
        filter.isReportedFile = ReportedFiles(command.file, choice.headerFilter);
        // The key stays empty without a cache or when KeyOf gives none; such a unit is always
        // lowered and never stored.
        std::optional<std::string> key;
        if (cache) {
            key = cache->KeyOf(command, unitOptions);
        }
        if (key) {
            IO::LoadedUnit unit;
            std::string problem;
            // Loaded analyses the cached graphs and counts their statistics here, since the front
            // end does not run. Corrupt adds a note and falls through to rebuild the unit. Missing
            // falls through without a note.
            switch (cache->Load(*key, unit, problem)) {
                case IrCache::LoadResult::Loaded:
                    ++outcome.stats.translationUnits;
                    for (const Utility::RefPtr<IR::Cfg>& cfg : unit.graphs) {
                        ++outcome.stats.functions;
                        outcome.stats.nodes += cfg->GetNodeCount();
                        host->Analyze(*cfg, filter, outcome.functions.emplace_back(),
                                      outcome.drops);
                    }
                    progress.UnitDone(command.file);
                    return;
                case IrCache::LoadResult::Corrupt:
                    outcome.messages.push_back(kName + problem + ": rebuilt");
                    break;
                case IrCache::LoadResult::Missing:
                    break;
            }
        }
        // The unit's graphs are kept for the cache until the unit is done.
        Utility::RefPtr<IR::CfgManager> manager;
        std::vector<Utility::RefPtr<IR::Cfg>> graphs;
        // Findings need places only in the sink; stored units need them all.
        unitOptions.placesAfterUnit = key.has_value();
        if (key) {
            // Set only when storing; it captures `manager` by reference, so it fills the local
            // above.
            unitOptions.unitManagerSink = [&manager](IR::CfgManager& unitManager) {
                manager = Utility::RefPtr<IR::CfgManager>::Share(&unitManager);
            };
        }
        // Each lowered function is analysed at once into a new findings group; its graph is kept
        // only when the unit will be stored.
        auto sink = [&](IR::Cfg& cfg) {
            Host::AdviseHeapGrowth();
            host->Analyze(cfg, filter, outcome.functions.emplace_back(), outcome.drops);
            if (key) {
                graphs.push_back(Utility::RefPtr<IR::Cfg>::Share(&cfg));
            }
        };
        try {
            FrontEnd::TranslationUnitResult result =
                FrontEnd::LowerTranslationUnit(command, unitOptions, sink);
            outcome.messages.insert(outcome.messages.end(), result.diagnostics.begin(),
                                    result.diagnostics.end());
            // Replaces the statistics with the front end's; only the cache path counts them by
            // hand.
            outcome.stats = result.stats;
            outcome.failed = !result.parsed || result.hadErrors;
            // Ensures that an unparsed unit always has at least one message.
            if (!result.parsed && result.diagnostics.empty()) {
                outcome.messages.push_back(command.file + ": error: cannot be parsed");
            } else if (result.parsed && result.hadErrors) {
                // The errors may all sit in headers: name the unit they broke.
                outcome.messages.push_back(command.file +
                                           ": error: the translation unit did not compile; "
                                           "its findings may be incomplete" +
                                           DidNotCompileHint(command, options.queryDriver));
            }
            // Only a unit that compiled cleanly and handed over its manager is stored; a failed
            // Store gives a message but does not fail the unit.
            if (key && !outcome.failed && manager) {
                std::vector<IR::Cfg*> stored;
                for (const Utility::RefPtr<IR::Cfg>& cfg : graphs) {
                    stored.push_back(cfg.get());
                }
                std::string problem;
                if (!cache->Store(*key, manager.get(), stored, problem)) {
                    outcome.messages.push_back(kName + problem);
                }
            }
        } catch (const std::exception& failure) {
            // Findings analysed before the exception stay in the outcome.
            outcome.messages.push_back(command.file + ": error: " + failure.what());
            outcome.failed = true;
        }
        progress.UnitDone(command.file);
    });
    // The progress line is cleared before the per-unit messages are printed.
    progress.Clear();

    std::vector<std::vector<Host::Finding>> functions;
    Host::DropCounts drops;
    FrontEnd::FrontEndStats stats;
    bool failed = false;
    // Merged in unit order, so output is the same for any thread count.
    for (UnitOutcome& outcome : outcomes) {
        for (const std::string& message : outcome.messages) {
            err << message << "\n";
        }
        failed = failed || outcome.failed;
        stats.Merge(outcome.stats);
        drops.Add(outcome.drops);
        functions.insert(functions.end(), std::make_move_iterator(outcome.functions.begin()),
                         std::make_move_iterator(outcome.functions.end()));
    }
    if (cache) {
        // Trims the cache only after every load and store has finished.
        cache->Trim(cacheSize);
    }
    std::vector<Host::Finding> findings = Host::MergeFunctionFindings(std::move(functions));
    // Paths are kept only with --paths.
    if (!options.paths) {
        for (Host::Finding& finding : findings) {
            finding.path.clear();
        }
    }
    if (options.lineFilter) {
        // The line filter is applied after merging and before comment suppression, fingerprints
        // and baseline removal.
        std::erase_if(findings, [&](const Host::Finding& finding) {
            return !options.lineFilter->Passes(finding.file, finding.line);
        });
    }
    const Host::RuleNames& names = host->GetRuleNames();
    Host::SourceFiles sources([&names](std::string_view name) { return names.Resolve(name); });
    // The order matters: fingerprints are computed on the findings left after comment suppression,
    // and RemoveKnown shrinks findings and fingerprints together so they stay aligned.
    const std::size_t byComment = Host::RemoveCommentSuppressed(findings, sources);
    Host::SpellMessages(findings, sources);
    std::vector<std::string> fingerprints = Host::ComputeFingerprints(findings, sources);
    const std::size_t inBaseline =
        baseline ? baseline->RemoveKnown(findings, fingerprints, options.sarifRoot) : 0;

    std::vector<bool> isError;
    // Run after baseline removal, so isError lines up with the findings that are reported.
    if (!choices.ResolveErrors(findings, options, names, isError, error)) {
        err << kName << error << "\n";
        return kExitUsage;
    }

    std::ofstream file;
    std::ostream* report = &out;
    if (!options.output.empty()) {
        // The output file is opened only after all analysis, and it is truncated in binary mode.
        file.open(options.output, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << kName << "cannot write '" << options.output << "'\n";
            return kExitUsage;
        }
        report = &file;
    }
    if (options.format == CheckOptions::Format::Sarif) {
        SarifRun run;
        run.catalogue = &host->GetCatalogue();
        run.ruleIds = choices.AllSelected();
        run.isError = isError;
        run.findings = findings;
        run.fingerprints = fingerprints;
        run.sourceRoot = options.sarifRoot;
        run.toolVersion = SENTREL_VERSION;
        WriteSarif(*report, run);
    } else {
        WriteTextFindings(*report, findings, CurrentDirectory(), isError);
    }
    // Flushes before testing the stream, so a failed write gives the usage exit.
    report->flush();
    if (!*report) {
        err << kName << "cannot write the report\n";
        return kExitUsage;
    }

    // Fixes come from the reported findings, after the baseline has removed its findings, and are
    // applied only once the report is written.
    if (options.fix) {
        const FixOutcome fixed = ApplyFixes(findings);
        for (const std::string& skipped : fixed.skipped) {
            err << kName << "fix not applied: " << skipped << "\n";
        }
        if (!options.quiet) {
            err << kName << "applied " << fixed.applied << " fixes in " << fixed.files
                << " files\n";
        }
    }
    if (options.stats) {
        err << stats.ToText();
    }
    // The summary appears only when the progress display was active.
    if (progress.IsActive()) {
        WriteSummary(err, progress, units.size(), stats, findings, drops.suppressed, byComment,
                     inBaseline);
    }
    // Any failed unit gives the usage exit whatever was found; otherwise the failure exit means
    // findings remain.
    if (failed) {
        return kExitUsage;
    }
    return findings.empty() ? kExitSuccess : kExitFailure;
}

}  // namespace Qor::Sentrel
