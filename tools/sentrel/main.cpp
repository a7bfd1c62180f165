// The sentrel command: dispatches to its subcommands.

#include <iostream>
#include <string>
#include <vector>

#include "tools/sentrel/Subcommands.h"
#include "tools/sentrel/VersionText.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: sentrel <command> [options] [files...] [-- compiler flags]\n\ncommands:\n";
    for (const Qor::Sentrel::Subcommand& command : Qor::Sentrel::Subcommands()) {
        std::string name(command.name);
        // Pads each name to 12 columns so the summaries line up; a longer name is kept whole and
        // pushes its summary right.
        name.resize(std::max<std::size_t>(name.size(), 12), ' ');
        out << "  " << name << "  " << command.summary << "\n";
    }
    out << "\n'sentrel <command> --help' describes a command's options; 'sentrel --version'\n"
           "names the version and the checker plug-in.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        Usage(std::cerr);
        return Qor::Sentrel::kExitUsage;
    }
    const std::string& name = arguments.front();
    // Options are recognised only as the first argument; anything else there is taken as a command
    // name.
    if (name == "--version") {
        return Qor::Sentrel::WriteVersion(std::cout);
    }
    if (name == "--help" || name == "-h" || name == "help") {
        Usage(std::cout);
        return Qor::Sentrel::kExitSuccess;
    }
    for (const Qor::Sentrel::Subcommand& command : Qor::Sentrel::Subcommands()) {
        if (command.name == name) {
            // The subcommand gets the arguments after its name, and its return value becomes the
            // exit code.
            std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
            return command.run(rest, std::cout, std::cerr);
        }
    }
    // An unknown name gets the error plus the usage on stderr and the usage exit code.
    std::cerr << "sentrel: unknown command '" << name << "'\n";
    Usage(std::cerr);
    return Qor::Sentrel::kExitUsage;
}
