#include "tools/sentrel/Subcommands.h"

#include "tools/sentrel/DumpCfgCommand.h"

namespace Qor::Sentrel {

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> subcommands = {
        {"dump-cfg", "write the control-flow graphs of functions as text or dot", &RunDumpCfg},
    };
    return subcommands;
}

}  // namespace Qor::Sentrel
