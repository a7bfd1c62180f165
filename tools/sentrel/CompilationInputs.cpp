/*
 * Works out the compile commands of a run. ResolveCompileCommands picks one of three sources: the
 * flags after "--" applied to each named file; the database in the -p directory (all its entries,
 * or only the named files, with guessed commands for files it lacks); or a database found upwards
 * from each file, with a plain clang++ command as fallback. Commands from databases pass through
 * Convert, which makes the directory, the file and the file's own argument absolute and
 * normalised. This lets command.file be compared with the absolute names of the named files.
 */
#include "tools/sentrel/CompilationInputs.h"

#include <memory>

#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/JSONCompilationDatabase.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "tools/sentrel/CommandLine.h"
#include "tools/sentrel/JsonNesting.h"
#include "tools/sentrel/UnitLanguage.h"

namespace Qor::Sentrel {

namespace {

// Resolves the path against the current directory and removes "." and ".." lexically:
// "src/../a.cc" from /w becomes "/w/a.cc".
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

// A command of a database in `databaseDirectory`. A relative "directory" is
// taken from the database's own folder, so that a project can ship a database
// with relative paths and be checked from anywhere.
FrontEnd::CompileCommand Convert(const clang::tooling::CompileCommand& command,
                                 const std::string& databaseDirectory) {
    FrontEnd::CompileCommand result;
    // The directory is made absolute against the database folder, and the file against that
    // directory. With database /p/build, directory "." and file "../src/a.cc", the results are
    // /p/build and /p/src/a.cc.
    llvm::SmallString<256> directory(command.Directory);
    if (!llvm::sys::path::is_absolute(directory)) {
        llvm::sys::fs::make_absolute(databaseDirectory, directory);
    }
    llvm::sys::path::remove_dots(directory, /*remove_dot_dot=*/true);
    result.directory = std::string(directory.str());
    llvm::SmallString<256> file(command.Filename);
    if (!llvm::sys::path::is_absolute(file)) {
        llvm::sys::fs::make_absolute(result.directory, file);
    }
    llvm::sys::path::remove_dots(file, /*remove_dot_dot=*/true);
    result.file = std::string(file.str());
    // The argument naming the source file is made absolute too, so that it is
    // recognised as the unit's file and not taken for a second input.
    result.arguments = command.CommandLine;
    // Index 0 is the compiler, and arguments starting with '-' are skipped. The other arguments
    // are normalised only for the comparison, and only those equal to the file are rewritten, so
    // "a.o" keeps its original text.
    for (std::size_t i = 1; i < result.arguments.size(); ++i) {
        llvm::SmallString<256> argument(result.arguments[i]);
        if (argument.empty() || argument[0] == '-') {
            continue;
        }
        if (!llvm::sys::path::is_absolute(argument)) {
            llvm::sys::fs::make_absolute(result.directory, argument);
        }
        llvm::sys::path::remove_dots(argument, /*remove_dot_dot=*/true);
        if (argument == file) {
            result.arguments[i] = result.file;
        }
    }
    return result;
}

std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    return text;
}

// A compile_commands.json that is not well-formed JSON gives one line naming
// the file (the database reader itself would print the parser's complaint).
bool CheckJsonDatabase(const std::string& directory, std::string& error) {
    llvm::SmallString<256> path(directory);
    llvm::sys::path::append(path, "compile_commands.json");
    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer = llvm::MemoryBuffer::getFile(path);
    if (!buffer) {
        return true;  // none here: the reader says what it tried
    }
    // The nesting check runs before llvm::json::parse, so a deeply nested file is rejected without
    // being parsed.
    if (JsonNestsDeeperThan((*buffer)->getBuffer(), kMaxJsonNesting)) {
        error =
            "malformed compilation database '" + std::string(path.str()) + "': nested too deeply";
        return false;
    }
    llvm::Expected<llvm::json::Value> parsed = llvm::json::parse((*buffer)->getBuffer());
    if (!parsed) {
        error = "malformed compilation database '" + std::string(path.str()) +
                "': " + OneLine(llvm::toString(parsed.takeError()));
        return false;
    }
    return true;
}

}  // namespace

// Commands are appended to `commands`. With -p and named files, the commands of earlier files are
// already appended when a later file fails.
bool ResolveCompileCommands(const CommandLine& line,
                            std::vector<FrontEnd::CompileCommand>& commands, std::string& error) {
    std::vector<std::string> files;
    for (const std::string& file : line.Positional()) {
        files.push_back(Absolute(file));
    }
    // With "--" no database is consulted: each file gets "clang++", the flags and then the file,
    // all run in the current directory.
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
            if (IsCompiledAsC(command)) {
                command.arguments.front() = "clang";  // the C++ driver would take it for C++
            }
            commands.push_back(std::move(command));
        }
        return true;
    }
    if (std::optional<std::string> buildPath = line.Value("build-path")) {
        std::string message;
        const std::string databaseDirectory = Absolute(*buildPath);
        // A compile_commands.json that is not valid JSON is reported with a one-line message
        // before the clang loader reads it.
        if (!CheckJsonDatabase(databaseDirectory, error)) {
            return false;
        }
        std::unique_ptr<clang::tooling::CompilationDatabase> database =
            clang::tooling::CompilationDatabase::loadFromDirectory(databaseDirectory, message);
        if (database == nullptr) {
            llvm::SmallString<256> json(databaseDirectory);
            llvm::sys::path::append(json, "compile_commands.json");
            // If compile_commands.json exists but failed to load, it is reported as malformed;
            // otherwise the message says no database could be read there.
            error = llvm::sys::fs::exists(json)
                        ? "malformed compilation database '" + std::string(json.str()) +
                              "': " + OneLine(message)
                        : "cannot read a compilation database in '" + *buildPath +
                              "': " + OneLine(message);
            return false;
        }
        std::vector<FrontEnd::CompileCommand> all;
        for (const clang::tooling::CompileCommand& command : database->getAllCompileCommands()) {
            all.push_back(Convert(command, databaseDirectory));
        }
        // Without named files every database entry is checked, and an empty database is an error
        // rather than a run with nothing to do.
        if (files.empty()) {
            if (all.empty()) {
                error = "the compilation database in '" + *buildPath + "' is empty";
                return false;
            }
            commands = std::move(all);
            return true;
        }
        // The wrapped database guesses commands for files it has no entry for, based on its other
        // entries. It is used only after an exact match in `all` fails.
        database = clang::tooling::inferMissingCompileCommands(std::move(database));
        for (const std::string& file : files) {
            // When a file has several entries, the first one with the same absolute file wins.
            bool found = false;
            for (const FrontEnd::CompileCommand& command : all) {
                if (command.file == file) {
                    commands.push_back(command);
                    found = true;
                    break;
                }
            }
            if (found) {
                continue;
            }
            std::vector<clang::tooling::CompileCommand> inferred =
                database->getCompileCommands(file);
            // A file that the guessing database cannot place ends the whole resolution with an
            // error.
            if (inferred.empty()) {
                error = "no compile command for '" + file + "'";
                return false;
            }
            commands.push_back(Convert(inferred.front(), databaseDirectory));
        }
        return true;
    }
    if (files.empty()) {
        error = "no input files";
        return false;
    }
    // Without -p or "--", each file searches upwards from its own location for a database, so
    // files of different projects can be named together.
    for (const std::string& file : files) {
        std::string message;
        std::unique_ptr<clang::tooling::CompilationDatabase> database =
            clang::tooling::CompilationDatabase::autoDetectFromSource(file, message);
        if (database != nullptr) {
            database = clang::tooling::inferMissingCompileCommands(std::move(database));
            std::vector<clang::tooling::CompileCommand> found = database->getCompileCommands(file);
            if (!found.empty()) {
                // Relative directories of an auto-detected database are resolved against the
                // current directory, not against the database's folder.
                commands.push_back(Convert(found.front(), CurrentDirectory()));
                continue;
            }
        }
        // With no database, or no command for the file, a default command is built: clang++ with
        // -std=c++20, or plain clang with no flags when IsCompiledAsC judges the command to be C.
        FrontEnd::CompileCommand command;
        command.directory = CurrentDirectory();
        command.file = file;
        command.arguments = {"clang++", "-std=c++20", file};
        if (IsCompiledAsC(command)) {
            command.arguments = {"clang", file};
        }
        commands.push_back(std::move(command));
    }
    return true;
}

}  // namespace Qor::Sentrel
