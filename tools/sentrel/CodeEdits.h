#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Sentrel {

// One insertion of text into a source file: `text` goes before the 1-based
// byte column `column` of line `line` (a column one past the line's last byte
// appends to the line).
struct CodeEdit {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string text;

    friend auto operator<=>(const CodeEdit&, const CodeEdit&) = default;
    friend bool operator==(const CodeEdit&, const CodeEdit&) = default;
};

// The edits of a finding's code-edit text: one edit per line, as
// "PATH\tLINE\tCOLUMN\tTEXT". Lines that do not have this form (an absolute
// path, numbers from 1) are left out, so text from a foreign checker can do
// no harm.
std::vector<CodeEdit> ParseCodeEdits(std::string_view text);

}  // namespace Qor::Sentrel
