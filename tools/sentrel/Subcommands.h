#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Sentrel {

// One subcommand of the sentrel command. `run` gets the arguments after the
// subcommand's name and returns the process exit code: 0 success, 1 the
// subcommand's own failure meaning (documented by it), 2 a usage error.
struct Subcommand {
    std::string_view name;
    std::string_view summary;
    int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

// Every subcommand, in the order the usage text lists them. A new subcommand
// is one file with its run function and one entry in Subcommands.cpp.
const std::vector<Subcommand>& Subcommands();

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace Qor::Sentrel
