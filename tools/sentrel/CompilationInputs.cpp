#include "tools/sentrel/CompilationInputs.h"

#include <memory>

#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/JSONCompilationDatabase.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "tools/sentrel/CommandLine.h"

namespace Qor::Sentrel {

namespace {

std::string Absolute(const std::string& path) {
    llvm::SmallString<256> absolute(path);
    llvm::sys::fs::make_absolute(absolute);
    llvm::sys::path::remove_dots(absolute, /*remove_dot_dot=*/true);
    return std::string(absolute.str());
}

std::string CurrentDirectory() {
    llvm::SmallString<256> directory;
    llvm::sys::fs::current_path(directory);
    return std::string(directory.str());
}

FrontEnd::CompileCommand Convert(const clang::tooling::CompileCommand& command) {
    FrontEnd::CompileCommand result;
    result.directory = command.Directory;
    llvm::SmallString<256> file(command.Filename);
    if (!llvm::sys::path::is_absolute(file)) {
        llvm::sys::fs::make_absolute(command.Directory, file);
    }
    result.file = std::string(file.str());
    result.arguments = command.CommandLine;
    return result;
}

}  // namespace

bool ResolveCompileCommands(const CommandLine& line,
                            std::vector<FrontEnd::CompileCommand>& commands, std::string& error) {
    std::vector<std::string> files;
    for (const std::string& file : line.Positional()) {
        files.push_back(Absolute(file));
    }
    if (line.HasCompilerFlags()) {
        if (files.empty()) {
            error = "no input files";
            return false;
        }
        for (const std::string& file : files) {
            FrontEnd::CompileCommand command;
            command.directory = CurrentDirectory();
            command.file = file;
            command.arguments.push_back("clang++");
            command.arguments.insert(command.arguments.end(), line.CompilerFlags().begin(),
                                     line.CompilerFlags().end());
            command.arguments.push_back(file);
            commands.push_back(std::move(command));
        }
        return true;
    }
    if (std::optional<std::string> buildPath = line.Value("build-path")) {
        std::string message;
        std::unique_ptr<clang::tooling::CompilationDatabase> database =
            clang::tooling::CompilationDatabase::loadFromDirectory(*buildPath, message);
        if (database == nullptr) {
            error = "cannot read a compilation database in '" + *buildPath + "': " + message;
            return false;
        }
        if (files.empty()) {
            for (const clang::tooling::CompileCommand& command :
                 database->getAllCompileCommands()) {
                commands.push_back(Convert(command));
            }
            if (commands.empty()) {
                error = "the compilation database in '" + *buildPath + "' is empty";
                return false;
            }
            return true;
        }
        database = clang::tooling::inferMissingCompileCommands(std::move(database));
        for (const std::string& file : files) {
            std::vector<clang::tooling::CompileCommand> found = database->getCompileCommands(file);
            if (found.empty()) {
                error = "no compile command for '" + file + "'";
                return false;
            }
            commands.push_back(Convert(found.front()));
        }
        return true;
    }
    if (files.empty()) {
        error = "no input files";
        return false;
    }
    for (const std::string& file : files) {
        std::string message;
        std::unique_ptr<clang::tooling::CompilationDatabase> database =
            clang::tooling::CompilationDatabase::autoDetectFromSource(file, message);
        if (database != nullptr) {
            database = clang::tooling::inferMissingCompileCommands(std::move(database));
            std::vector<clang::tooling::CompileCommand> found = database->getCompileCommands(file);
            if (!found.empty()) {
                commands.push_back(Convert(found.front()));
                continue;
            }
        }
        FrontEnd::CompileCommand command;
        command.directory = CurrentDirectory();
        command.file = file;
        command.arguments = {"clang++", "-std=c++20", file};
        commands.push_back(std::move(command));
    }
    return true;
}

}  // namespace Qor::Sentrel
