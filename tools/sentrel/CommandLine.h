#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Sentrel {

// The arguments of one subcommand, split into options, positional arguments
// and the compiler flags after "--". Options are written "--name=value",
// "--name value" (for options declared to take a value), "-n value" for
// declared short forms, or "--flag". Every subcommand declares what it accepts;
// anything else is a usage error with a clear message.
class CommandLine {
public:
    struct OptionSpec {
        std::string name;       // long name without dashes ("function")
        std::string shortName;  // "p" for -p, or empty
        bool takesValue = false;
        bool repeatable = false;
        std::string help;       // one line for the usage text
        std::string valueName;  // "REGEX"
    };

    explicit CommandLine(std::vector<OptionSpec> specs);

    // Parses; returns false and sets Error() on a usage error.
    bool Parse(const std::vector<std::string>& arguments);
    const std::string& Error() const { return error_; }

    bool Has(std::string_view name) const;
    // The last value given for an option.
    std::optional<std::string> Value(std::string_view name) const;
    std::vector<std::string> Values(std::string_view name) const;
    const std::vector<std::string>& Positional() const { return positional_; }
    // The arguments after "--", and whether "--" was given at all.
    const std::vector<std::string>& CompilerFlags() const { return compilerFlags_; }
    bool HasCompilerFlags() const { return hasSeparator_; }

    // "  --name=VALUE  help" lines for the usage text.
    std::string OptionHelp() const;

private:
    const OptionSpec* Find(std::string_view name, bool isShort) const;

    std::vector<OptionSpec> specs_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> positional_;
    std::vector<std::string> compilerFlags_;
    bool hasSeparator_ = false;
    std::string error_;
};

// Options every subcommand that reads translation units shares: -p, -j,
// --stats, --system-functions. A subcommand appends its own.
std::vector<CommandLine::OptionSpec> TranslationUnitOptions();

// A positive number of jobs from "-j N" (default: the number of cores).
std::optional<unsigned> ParseJobs(const CommandLine& line, std::string& error);

}  // namespace Qor::Sentrel
