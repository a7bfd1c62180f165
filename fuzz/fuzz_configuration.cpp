// Fuzzes switch processing and every typed setting reader.
//
// The input is read as lines. Each line is given to ProcessSwitch (and to
// ParseContext and SplitAssignment on its own); then all lines are parsed
// again as a wide command line. Afterwards every registered setting is read
// with each typed reader for a few query contexts. Every setting is put back
// to its start-up state after each input, so inputs do not affect each other.
//
// Response files: the target writes "a.rsp" (two lines) and "self.rsp"
// (which names itself) into the current directory (fuzz/run runs it in its
// work directory), so "@a.rsp" and "@self.rsp" in a list are read.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/configuration/CommandLine.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "cfg/configuration/SettingsSnapshot.h"
#include "utility/ValueError.h"
#include "utility/WideString.h"

using namespace Qor::Configuration;

namespace {

struct Harness {
    Harness() {
        std::ofstream("a.rsp") << "first\r\nsecond\n";
        std::ofstream("self.rsp") << "@self.rsp\nlast";
        SetDiagnosticSink([](std::string_view) {});
        std::cout.rdbuf(nullptr);  // help listings and bool value errors
        EnsureBuiltinSettings();
        snapshot = std::make_unique<SettingsSnapshot>();
        for (Setting* setting : AllSettings()) {
            initialText[setting] = setting->GetText(Context());
        }
    }
    // A setting still as it started has been read by earlier inputs already.
    bool IsUnchanged(const Setting& setting) const {
        auto it = initialText.find(&setting);
        return it != initialText.end() && setting.IsFixed() && setting.GetContext().IsEmpty() &&
               setting.GetText(Context()) == it->second;
    }
    std::unique_ptr<SettingsSnapshot> snapshot;
    std::map<const Setting*, std::string> initialText;
};

template <typename Read>
void Tolerate(Read read) {
    try {
        read();
    } catch (const Qor::Utility::ValueError&) {
    }
}

void ReadEverything(const Setting& setting, const Context& query) {
    if (!setting.GetContext().Intersects(query)) {
        return;  // asking outside the setting's own context is a caller error
    }
    (void)setting.GetBool(query);
    (void)setting.GetText(query);
    Tolerate([&] { (void)setting.GetNumber(query); });
    Tolerate([&] {
        NumberSet numbers = setting.GetNumberSet(query);
        (void)numbers.Count();
        (void)numbers.Contains(0);
        int walked = 0;
        for (auto it = numbers.begin(); it != numbers.end() && walked < 16; ++it, ++walked) {
        }
    });
    Tolerate([&] { (void)setting.GetList(query, false); });
    Tolerate([&] { (void)setting.GetList(query, true); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    std::string_view input(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        lines.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }

    Context lastContext;
    for (const std::string& line : lines) {
        Tolerate([&] { ProcessSwitch(line, true); });
        std::string_view cursor = line;
        Context context;
        if (ParseContext(cursor, context)) {
            lastContext = context;
        }
        std::string name;
        std::string value;
        (void)SplitAssignment(line, name, value);
    }

    std::vector<std::u16string> wide{u"fuzz"};
    for (const std::string& line : lines) {
        wide.push_back(Qor::Utility::Utf8ToUtf16(line));
    }
    std::vector<const char16_t*> argv;
    for (const auto& argument : wide) {
        argv.push_back(argument.c_str());
    }
    (void)TryParseCommandLine(static_cast<int>(argv.size()), argv.data());

    const Context queries[] = {Context(), Context("Function", "f"), Context("Tool", "t"),
                               lastContext};
    for (Setting* setting : AllSettings()) {
        if (harness.IsUnchanged(*setting)) {
            continue;
        }
        for (const Context& query : queries) {
            ReadEverything(*setting, query);
        }
    }

    harness.snapshot->Restore();
    return 0;
}
