/*
 * Turns command-line arguments into setting assignments. Each argument must start with '-' or '/',
 * and ProcessSwitch then tries, in order, host-tool prefixes, HELP, SETTINGS, REFINE and finally a
 * [context]:name=value assignment looked up in the registry. ParseContext and SplitAssignment are
 * the shared parsers for the bracketed context and the name=value part. Problems are reported
 * through ReportDiagnostic and parsing goes on. Only an exception stops it: TryParseCommandLine
 * turns it into a message, and ParseCommandLine turns it into exit status 1.
 */
#include "cfg/configuration/CommandLine.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

#include "cfg/configuration/CaseInsensitive.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "cfg/configuration/SettingGroup.h"
#include "utility/FailFast.h"
#include "utility/WideString.h"

namespace Qor::Configuration {

namespace {

// Matched as case-insensitive prefixes, so a switch like "OutputDir=x" is also passed over and
// never reaches the settings.
constexpr std::string_view kHostToolSwitches[] = {
    "Input", "GlobalAsaPath", "NoLogo", "Suppress", "Quiet", "Output", "Append", "IncludePaths"};
constexpr std::string_view kHelp = "HELP";
constexpr std::string_view kSettings = "SETTINGS";
constexpr std::string_view kRefine = "REFINE";
constexpr std::size_t kMaxWideArgumentBytes = 1000;

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Only reports; the caller still uses the text as it is.
void CheckLegal(std::string_view text) {
    if (text.find_first_of(",[]") != std::string_view::npos) {
        ReportDiagnostic("Illegal character in string " + std::string(text) + ".");
    }
}

// The operand of "KEYWORD=operand" when the text has '=' and at least one
// more character after the keyword.
std::optional<std::string_view> KeywordOperand(std::string_view text, std::string_view keyword) {
    // The size test comes first, which keeps the index in range, and it requires at least one
    // character after '=': "SETTINGS=a" (10 > 9) yields "a", while "SETTINGS=" yields nothing.
    if (text.size() > keyword.size() + 1 && text[keyword.size()] == '=') {
        return text.substr(keyword.size() + 1);
    }
    return std::nullopt;
}

std::string Narrow(const char16_t* argument) {
    if (argument == nullptr) {
        return {};
    }
    std::string text = Utility::Utf16ToUtf8(std::u16string_view(argument));
    if (text.size() > kMaxWideArgumentBytes) {
        // The text is longer than 1000 bytes here, so index 1000 is inside it; stepping back over
        // continuation bytes (10xxxxxx) leaves the cut at a lead byte, so no character is split.
        std::size_t cut = kMaxWideArgumentBytes;
        // Back up to the start of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}

template <typename Body>
std::optional<std::string> CatchAll(Body body) {
    // Any exception, std or not, becomes a message, and because the whole loop runs inside body,
    // the first exception stops all later arguments.
    try {
        body();
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("Unknown exception");
    }
    return std::nullopt;
}

void ProcessArgument(std::string_view argument, bool reportUnknownSettings) {
    // An empty argument, which a null argv entry also becomes, is reported like any argument
    // without a leading '-' or '/'.
    if (argument.empty() || (argument.front() != '-' && argument.front() != '/')) {
        ReportDiagnostic("Invalid command line switch: " + std::string(argument));
        return;
    }
    ProcessSwitch(argument.substr(1), reportUnknownSettings);
}

[[noreturn]] void ExitOnUnknownException() {
    ReportDiagnostic("Configuration: Unknown exception");
    std::exit(1);
}

}  // namespace

bool SplitAssignment(std::string_view text, std::string& name, std::string& value) {
    // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c".
    std::size_t equals = text.find('=');
    bool assigned = equals != std::string_view::npos;
    if (assigned) {
        name = TrimSpaces(text.substr(0, equals));
        value = TrimSpaces(text.substr(equals + 1));
    } else {
        name = TrimSpaces(text);
        value.clear();
    }
    CheckLegal(name);
    CheckLegal(value);
    return assigned;
}

bool ParseContext(std::string_view& cursor, Context& context) {
    if (cursor.empty() || cursor.front() != '[') {
        return false;
    }
    // Cleared before reading, so a parsed context never carries attributes from an earlier one.
    context.Clear();
    std::size_t pos = 1;
    for (;;) {
        // Each item ends at ',' or ']', and an empty item, as in "[,File=a]", is skipped.
        std::size_t end = cursor.find_first_of(",]", pos);
        if (end == std::string_view::npos) {
            ReportDiagnostic(std::string(cursor) + " context does not have closing ']'.");
            return false;
        }
        std::string_view item = cursor.substr(pos, end - pos);
        if (!item.empty()) {
            std::string name;
            std::string value;
            SplitAssignment(item, name, value);
            // An item without '=' passes an empty value, which sets only a class slot (see
            // Context::Set).
            context.Set(name, std::string_view(value));
        }
        // Text after ']' stays in the cursor for the caller to read.
        if (cursor[end] == ']') {
            cursor.remove_prefix(end + 1);
            return true;
        }
        pos = end + 1;
    }
}

void ProcessSwitch(std::string_view text, bool reportUnknownSettings) {
    for (auto hostSwitch : kHostToolSwitches) {
        if (StartsWithIgnoreCase(text, hostSwitch)) {
            return;
        }
    }

    // Help is printed here; the text then goes on like any other, so a
    // setting whose name starts with "Help" can still be assigned.
    bool help = false;
    if (StartsWithIgnoreCase(text, kHelp) || text == "??") {
        help = true;
        std::string_view topic =
            text.size() > kHelp.size() + 1 && text != "??" ? text.substr(kHelp.size() + 1) : "";
        // A false result is taken as the topic not being found, and the full help is printed
        // instead.
        if (!PrintSettingsHelp(std::cout, topic)) {
            PrintSettingsHelp(std::cout);
        }
    }

    // Without a usable file name this is reported but not returned from, so the text goes on to
    // the assignment path below.
    if (StartsWithIgnoreCase(text, kSettings)) {
        if (auto file = KeywordOperand(text, kSettings)) {
            ReportDiagnostic("Settings file " + std::string(*file) +
                             " is not read: settings files are not supported.");
            return;
        }
        ReportDiagnostic(std::string(kSettings) + " switch requires file name.");
    }

    if (StartsWithIgnoreCase(text, kRefine)) {
        if (auto operand = KeywordOperand(text, kRefine)) {
            Context context;
            std::string_view cursor = *operand;
            // A missing ']' was already reported by ParseContext, and leftover text after ']' is
            // reported here; either way, the items that were read are still applied.
            ParseContext(cursor, context);
            if (!cursor.empty()) {
                ReportDiagnostic(std::string(kRefine) + " switch requires context.");
            }
            for (Setting* setting : AllSettings()) {
                setting->Specialize(context);
            }
            return;
        }
        ReportDiagnostic(std::string(kRefine) + " switch requires context.");
    }

    // [context]:name=value, [context]:name, name=value or name.
    Context context;
    std::string_view rest = text;
    bool reported = false;
    if (!rest.empty() && rest.front() == '[') {
        if (!ParseContext(rest, context)) {
            return;  // no closing ']': reported, and no setting name can follow
        }
        // A missing ':' is reported once, and the character after ']' is dropped whether or not it
        // is ':'.
        if (rest.empty() || rest.front() != ':') {
            ReportDiagnostic("Expected setting in switch " + std::string(text));
            reported = true;
        }
        if (!rest.empty()) {
            rest.remove_prefix(1);
        }
    }
    std::string name;
    std::string value;
    bool assigned = SplitAssignment(rest, name, value);
    // The reported flag keeps a second "Expected setting" notice from being issued for the same
    // switch.
    if (name.empty()) {
        if (assigned) {
            ReportDiagnostic("LHS required in setting " + std::string(rest));
        } else if (!reported) {
            ReportDiagnostic("Expected setting in switch " + std::string(text));
        }
        return;
    }
    if (!assigned) {
        // A bare name assigns "true".
        value = "true";
    }
    if (Setting* setting = FindSetting(name)) {
        setting->SetValue(value, context);
    } else if (reportUnknownSettings && !help) {
        ReportDiagnostic("Setting '" + name + "' does not exist.");
    }
}

std::optional<std::string> TryParseCommandLine(int argc, const char* const* argv,
                                               bool reportUnknownSettings) {
    // argv is checked only when there is at least one argument to read.
    if (argc > 1) {
        QOR_REQUIRE(argv);
    }
    return CatchAll([&] {
        for (int i = 1; i < argc; ++i) {
            ProcessArgument(argv[i] != nullptr ? std::string_view(argv[i]) : std::string_view(),
                            reportUnknownSettings);
        }
    });
}

std::optional<std::string> TryParseCommandLine(int argc, const char16_t* const* argv) {
    if (argc > 1) {
        QOR_REQUIRE(argv);
    }
    return CatchAll([&] {
        for (int i = 1; i < argc; ++i) {
            // Each wide argument is narrowed to at most 1000 UTF-8 bytes, and unknown settings are
            // always reported.
            ProcessArgument(Narrow(argv[i]), true);
        }
    });
}

void ParseCommandLine(int argc, const char* const* argv, bool reportUnknownSettings) {
    // Any message, whatever the exception, ends the process with the same generic notice; the
    // message itself is not shown.
    if (TryParseCommandLine(argc, argv, reportUnknownSettings)) {
        ExitOnUnknownException();
    }
}

void ParseCommandLine(int argc, const char16_t* const* argv) {
    if (TryParseCommandLine(argc, argv)) {
        ExitOnUnknownException();
    }
}

}  // namespace Qor::Configuration
