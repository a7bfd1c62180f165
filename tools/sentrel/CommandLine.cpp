/*
 * Parses a subcommand's arguments against its OptionSpec list. Each option occurrence is recorded
 * in order as a name and value pair, which Has, Value and Values later search. Positional
 * arguments and everything after "--" are collected separately. The file also renders the specs as
 * help lines and supplies the options and -j parsing shared by subcommands that read translation
 * units.
 */
#include "tools/sentrel/CommandLine.h"

#include <charconv>
#include <sstream>
#include <thread>

namespace Qor::Sentrel {

CommandLine::CommandLine(std::vector<OptionSpec> specs) : specs_(std::move(specs)) {}

// The first spec whose long or short name equals `name` wins. An empty name never matches, so
// "--=x" is reported as unknown.
const CommandLine::OptionSpec* CommandLine::Find(std::string_view name, bool isShort) const {
    for (const OptionSpec& spec : specs_) {
        if ((isShort ? spec.shortName : spec.name) == name && !name.empty()) {
            return &spec;
        }
    }
    return nullptr;
}

bool CommandLine::Parse(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Everything after the first "--" is taken verbatim as compiler flags, even arguments that
        // look like options.
        if (argument == "--") {
            hasSeparator_ = true;
            compilerFlags_.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  arguments.end());
            return true;
        }
        // A lone "-" is too short to be either form and is kept as a positional argument.
        bool isLong = argument.size() > 2 && argument.compare(0, 2, "--") == 0;
        bool isShort = !isLong && argument.size() > 1 && argument[0] == '-';
        if (!isLong && !isShort) {
            positional_.push_back(argument);
            continue;
        }
        std::string_view body = std::string_view(argument).substr(isLong ? 2 : 1);
        std::optional<std::string> inlineValue;
        // "--checks=a=b" splits at the first '=', giving the value "a=b". A short option takes the
        // rest of its argument as its value, so "-j4" becomes option "j" with value "4".
        if (std::size_t equals = body.find('='); isLong && equals != std::string_view::npos) {
            inlineValue = std::string(body.substr(equals + 1));
            body = body.substr(0, equals);
        } else if (isShort && body.size() > 1) {
            // -j4, -pbuild
            inlineValue = std::string(body.substr(1));
            body = body.substr(0, 1);
        }
        const OptionSpec* spec = Find(body, isShort);
        if (spec == nullptr) {
            error_ = "unknown option '" + argument + "'";
            return false;
        }
        std::string value;
        if (spec->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even if it starts with a dash: "-o -q"
                // writes to a file named "-q".
                value = arguments[++i];
            } else {
                error_ = "option '" + argument + "' needs a value";
                return false;
            }
        } else if (inlineValue) {
            error_ = "option '--" + spec->name + "' takes no value";
            return false;
        }
        // Has runs before this occurrence is recorded, so it sees only the earlier ones.
        if (!spec->repeatable && Has(spec->name)) {
            error_ = "option '--" + spec->name + "' given twice";
            return false;
        }
        values_.emplace_back(spec->name, value);
    }
    return true;
}

bool CommandLine::Has(std::string_view name) const {
    for (const auto& [option, value] : values_) {
        if (option == name) {
            return true;
        }
    }
    return false;
}

// Every occurrence is scanned, so the value given last wins.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
    std::optional<std::string> result;
    for (const auto& [option, value] : values_) {
        if (option == name) {
            result = value;
        }
    }
    return result;
}

std::vector<std::string> CommandLine::Values(std::string_view name) const {
    std::vector<std::string> result;
    for (const auto& [option, value] : values_) {
        if (option == name) {
            result.push_back(value);
        }
    }
    return result;
}

// Each form is padded to 30 columns and then one more space is added; a form of 30 or more
// characters gets only that space. For example, "  -o, --output=FILE" (19 characters) gets 11
// spaces, then " write the report to FILE".
std::string CommandLine::OptionHelp() const {
    std::ostringstream out;
    for (const OptionSpec& spec : specs_) {
        std::string form = "  ";
        if (!spec.shortName.empty()) {
            form += "-" + spec.shortName + ", ";
        }
        form += "--" + spec.name;
        if (spec.takesValue) {
            form += "=" + (spec.valueName.empty() ? std::string("VALUE") : spec.valueName);
        }
        out << form;
        for (std::size_t column = form.size(); column < 30; ++column) {
            out << ' ';
        }
        out << " " << spec.help << "\n";
    }
    return out.str();
}

std::vector<CommandLine::OptionSpec> TranslationUnitOptions() {
    return {
        {"build-path", "p", true, false,
         "directory holding compile_commands.json (default: searched upwards from each file)",
         "DIR"},
        {"jobs", "j", true, false, "translation units analysed at once (default: cores)", "N"},
        {"stats", "", false, false, "print front-end counts to standard error", ""},
        {"system-functions", "", false, false, "also lower functions defined in system headers",
         ""},
    };
}

// Without -j the count is the number of cores, or 1 where hardware_concurrency reports 0. A value
// that is given must be a whole decimal number from 1 to 1024, so "0", "4x", "-2" and "2000" are
// rejected.
std::optional<unsigned> ParseJobs(const CommandLine& line, std::string& error) {
    std::optional<std::string> text = line.Value("jobs");
    if (!text) {
        unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1u : cores;
    }
    unsigned jobs = 0;
    auto [end, code] = std::from_chars(text->data(), text->data() + text->size(), jobs);
    if (code != std::errc() || end != text->data() + text->size() || jobs == 0 || jobs > 1024) {
        error = "invalid number of jobs '" + *text + "'";
        return std::nullopt;
    }
    return jobs;
}

}  // namespace Qor::Sentrel
