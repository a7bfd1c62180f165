/*
 * Lists every sentrel subcommand with its summary and run function, in the order usage shows them.
 */
#include "tools/sentrel/Subcommands.h"

#include "tools/sentrel/CatalogueCommand.h"
#include "tools/sentrel/CheckCommand.h"
#include "tools/sentrel/DumpCfgCommand.h"
#include "tools/sentrel/ExplainCommand.h"
#include "tools/sentrel/MergeSarifCommand.h"

namespace Qor::Sentrel {

const std::vector<Subcommand>& Subcommands() {
    // A function-local static built once on first call, so the returned reference stays valid for
    // the rest of the program.
    static const std::vector<Subcommand> subcommands = {
        {"check", "check translation units and report findings as text or SARIF", &RunCheck},
        {"catalogue", "list the rules of the checker plug-in", &RunCatalogue},
        {"explain", "print the documentation page of a rule", &RunExplain},
        {"merge-sarif", "merge the SARIF logs of shards into the log of one run", &RunMergeSarif},
        {"dump-cfg", "write the control-flow graphs of functions as text or dot", &RunDumpCfg},
    };
    return subcommands;
}

}  // namespace Qor::Sentrel
