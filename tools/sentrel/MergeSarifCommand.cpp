/*
 * Runs the merge-sarif subcommand. It parses options, reads every input whole into memory, merges
 * the texts with MergeSarifLogs, and opens the output only after that. The output is truncated
 * only once all inputs are in memory, so naming an input as the output does not lose its contents.
 */
#include "tools/sentrel/MergeSarifCommand.h"

#include <fstream>
#include <sstream>

#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/SarifMerge.h"
#include "tools/sentrel/SubcommandOptions.h"
#include "tools/sentrel/Subcommands.h"

namespace Qor::Sentrel {

int RunMergeSarif(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line({{"help", "h", false, false, "show this help", ""}});
    const char* usage =
        "usage: sentrel merge-sarif OUT.sarif IN.sarif...\n"
        "\n"
        "Merges the SARIF logs of runs over parts of one project (sentrel check\n"
        "--shard=K/N --format=sarif, the same options otherwise) into the log one run\n"
        "over all of them writes: rules merged, findings deduplicated and ordered.\n"
        "\n"
        "options:\n";
    // A value here is the exit code that option parsing ended the command with.
    if (std::optional<int> ended =
            ParseSubcommandOptions(line, "merge-sarif", usage, arguments, out, err)) {
        return *ended;
    }
    const std::vector<std::string>& files = line.Positional();
    if (files.size() < 2) {
        err << "sentrel merge-sarif: name the output and at least one input\n" << usage;
        return kExitUsage;
    }
    std::vector<SarifLog> logs;
    // Index 0 is the output, so inputs start at 1. Each log keeps its file name alongside its
    // text.
    for (std::size_t i = 1; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves `in` failed, which is reported as unreadable.
        if (!in) {
            err << "sentrel merge-sarif: cannot read '" << files[i] << "'\n";
            return kExitUsage;
        }
        logs.push_back({files[i], text.str()});
    }
    std::string error;
    const std::optional<std::string> merged = MergeSarifLogs(logs, error);
    if (!merged) {
        err << "sentrel merge-sarif: " << error << "\n";
        return kExitUsage;
    }
    std::ofstream output(files[0], std::ios::binary | std::ios::trunc);
    output << *merged;
    // Flushing before the check makes a failed write of buffered text show in the stream state.
    output.flush();
    if (!output) {
        err << "sentrel merge-sarif: cannot write '" << files[0] << "'\n";
        return kExitUsage;
    }
    return kExitSuccess;
}

}  // namespace Qor::Sentrel
