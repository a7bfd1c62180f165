/*
 * Decides whether a compile command compiles its file as C, from its language arguments or else
 * from the file's extension.
 */
#include "tools/sentrel/UnitLanguage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Qor::Sentrel {
namespace {

bool IsCLanguage(std::string_view language) {
    return language == "c" || language == "c-header" || language == "cpp-output";
}

}  // namespace

bool IsCompiledAsC(const FrontEnd::CompileCommand& command) {
    const std::vector<std::string>& arguments = command.arguments;
    const std::string fileName = std::filesystem::path(command.file).filename().string();
    std::optional<std::string> language;
    // Index 0 is skipped as the compiler; a later -x overrides an earlier one, and a trailing -x
    // or --language with no value is ignored.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!fileName.empty() && std::filesystem::path(argument).filename() == fileName) {
            break;  // a language given after the file does not apply to it
        }
        if ((argument == "-x" || argument == "--language") && i + 1 < arguments.size()) {
            language = arguments[++i];
        } else if (argument.starts_with("--language=")) {
            language = argument.substr(std::string_view("--language=").size());
        } else if (argument.starts_with("-x") && argument.size() > 2) {
            language = argument.substr(2);
        }
    }
    // "none" falls back to the extension; "c++" or any language outside the C list gives false.
    if (language && *language != "none") {
        return IsCLanguage(*language);
    }
    const std::string extension = std::filesystem::path(command.file).extension().string();
    return extension == ".c" || extension == ".i";
}

}  // namespace Qor::Sentrel
