/*
 * Rewrites compile commands before they are parsed. Extra arguments from the command line go after
 * the compiler or at the end. With --query-driver, each command whose compiler path matches a glob
 * is run through QueryCompiler to learn its default standard, target and system include
 * directories. CompilerPath and IsCplusplus decide whether a command can be queried at all.
 * ReadOwnFlags separates what the command already sets from the flags that change the compiler's
 * answer, and LearnedFlags turns the facts into flags for whatever the command leaves unset. Query
 * results are cached per compiler, language and relevant flags within one call of
 * AdjustCompileCommands.
 */
#include "tools/sentrel/CompileCommandAdjustments.h"

#include <map>
#include <optional>

#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/GlobPattern.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "tools/sentrel/CompilerQuery.h"

namespace Qor::Sentrel {
namespace {

// The compiler of `command` as a path that can be matched and run; empty when
// it cannot be found.
std::string CompilerPath(const FrontEnd::CompileCommand& command) {
    // An empty argument list or an empty first argument gives an empty path, which
    // AdjustCompileCommands takes to mean "do not query".
    if (command.arguments.empty() || command.arguments.front().empty()) {
        return {};
    }
    const std::string& name = command.arguments.front();
    // A bare name such as "gcc" is looked up on PATH. A name with a slash is resolved against the
    // command's directory, so "../bin/cc" in "/w/build" becomes "/w/bin/cc" once remove_dots
    // collapses the "..".
    if (name.find('/') == std::string::npos) {
        llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName(name);
        return found ? *found : std::string();
    }
    llvm::SmallString<256> path(name);
    if (!llvm::sys::path::is_absolute(path)) {
        llvm::sys::fs::make_absolute(command.directory, path);
    }
    // Normalising makes "/a/./b/../cc" and "/a/cc" match the same globs and build the same cache
    // key.
    llvm::sys::path::remove_dots(path, /*remove_dot_dot=*/true);
    return std::string(path.str());
}

// The language the unit is parsed as: true for C++, false for C, nullopt for
// anything else (which is not queried).
std::optional<bool> IsCplusplus(const FrontEnd::CompileCommand& command) {
    const std::vector<std::string>& arguments = command.arguments;
    // Index 0, the compiler, is skipped. Only the first -x is used, in either spelling "-x c++" or
    // "-xc++", because every branch that reaches the language returns.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        llvm::StringRef argument = arguments[i];
        std::string language;
        if (argument == "-x" && i + 1 < arguments.size()) {
            language = arguments[i + 1];
        } else if (argument.startswith("-x") && argument.size() > 2) {
            language = argument.drop_front(2).str();
        } else {
            continue;
        }
        // "c++", "c++-header" and any other "c++..." language count as C++, and "c" and "c-header"
        // as C. Any other language, for example "objective-c", returns nullopt.
        if (llvm::StringRef(language).startswith("c++")) {
            return true;
        }
        if (language == "c" || language == "c-header") {
            return false;
        }
        return std::nullopt;
    }
    const llvm::StringRef extension = llvm::sys::path::extension(command.file);
    const llvm::StringRef compiler = llvm::sys::path::filename(
        arguments.empty() ? llvm::StringRef() : llvm::StringRef(arguments.front()));
    // Without -x the extension decides. A .c or .i file is C unless the compiler's file name holds
    // "++" (as in "g++"). A .m or .mm file is not queried, and every other extension, headers
    // included, counts as C++.
    if (extension == ".c" || extension == ".i") {
        return compiler.contains("++");
    }
    if (extension == ".m" || extension == ".mm") {
        return std::nullopt;
    }
    return true;
}

// What the command itself says about the facts a query could supply, and the
// flags that change them (they go into the query and its key).
struct OwnFlags {
    bool standard = false;
    bool target = false;
    bool includes = false;
    std::vector<std::string> relevant;
};

// Each recognised flag is pushed to `relevant`, so it reaches both the query and its cache key.
OwnFlags ReadOwnFlags(const std::vector<std::string>& arguments) {
    OwnFlags own;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const llvm::StringRef argument = arguments[i];
        // Worked out before the chain so that the value after "-target", "--sysroot" or
        // "-isysroot" is copied along with it; "--sysroot=DIR" already carries its value in one
        // argument.
        const bool separateValue =
            (argument == "-target" || argument == "--sysroot" || argument == "-isysroot") &&
            i + 1 < arguments.size();
        // The first three branches mark what the command sets itself, so LearnedFlags adds nothing
        // for it. The fourth only records flags that change the compiler's answer; everything else
        // hits continue and is left out.
        if (argument.startswith("-std=") || argument.startswith("--std=") || argument == "-ansi") {
            own.standard = true;
        } else if (argument == "-target" || argument.startswith("--target=")) {
            own.target = true;
        } else if (argument == "-nostdinc" || argument == "-nostdlibinc") {
            own.includes = true;
        } else if (!(argument == "-m32" || argument == "-m64" || argument == "-mx32" ||
                     argument.startswith("--sysroot") || argument == "-isysroot" ||
                     argument == "-nostdinc++" || argument.startswith("-stdlib="))) {
            continue;
        }
        own.relevant.push_back(argument.str());
        if (separateValue) {
            own.relevant.push_back(arguments[++i]);
        }
    }
    return own;
}

// The flags that give a command the learned facts it does not set itself.
std::vector<std::string> LearnedFlags(const CompilerFacts& facts, const OwnFlags& own) {
    // A fact is added only when the command does not set it and the query produced it. For
    // example, facts.standard "gnu++17" with no -std in the command gives "-std=gnu++17".
    std::vector<std::string> flags;
    if (!own.standard && !facts.standard.empty()) {
        flags.push_back("-std=" + facts.standard);
    }
    if (!own.target && !facts.target.empty()) {
        flags.push_back("--target=" + facts.target);
    }
    if (!own.includes && !facts.systemIncludes.empty()) {
        // The front end keeps its own built-in headers first; the compiler's
        // directories follow in the compiler's order.
        flags.push_back("-nostdlibinc");
        flags.push_back("-nostdinc++");
        // Each directory becomes two arguments, "-idirafter DIR", kept in the order the compiler
        // printed them.
        for (const std::string& directory : facts.systemIncludes) {
            flags.push_back("-idirafter");
            flags.push_back(directory);
        }
    }
    return flags;
}

}  // namespace

std::vector<CommandLine::OptionSpec> CompileCommandOptions() {
    return {
        {"extra-arg", "", true, true, "add ARG to the end of every compile command", "ARG"},
        {"extra-arg-before", "", true, true, "add ARG right after the compiler of every command",
         "ARG"},
        {"query-driver", "", true, false,
         "run compilers whose path matches one of these comma-separated globs to learn their "
         "default standard, target and system headers",
         "GLOBS"},
    };
}

bool AdjustCompileCommands(const CommandLine& line, std::vector<FrontEnd::CompileCommand>& commands,
                           std::vector<std::string>& notices, std::string& error) {
    // Extra arguments are inserted before any query. A "-std" given through --extra-arg therefore
    // counts as the command's own standard and becomes part of the query key.
    const std::vector<std::string> before = line.Values("extra-arg-before");
    const std::vector<std::string> after = line.Values("extra-arg");
    for (FrontEnd::CompileCommand& command : commands) {
        if (command.arguments.empty()) {
            continue;
        }
        // Inserting at begin()+1 keeps the compiler first. Commands with no arguments were skipped
        // above because they have no such position.
        command.arguments.insert(command.arguments.begin() + 1, before.begin(), before.end());
        command.arguments.insert(command.arguments.end(), after.begin(), after.end());
    }

    const std::optional<std::string> globs = line.Value("query-driver");
    if (!globs) {
        return true;
    }
    std::vector<llvm::GlobPattern> patterns;
    llvm::SmallVector<llvm::StringRef, 4> texts;
    // Empty pieces between commas are dropped and each piece is trimmed. So "a,,b" gives two
    // globs, while "," gives none and fails below.
    llvm::StringRef(*globs).split(texts, ',', -1, /*KeepEmpty=*/false);
    for (llvm::StringRef text : texts) {
        llvm::Expected<llvm::GlobPattern> pattern = llvm::GlobPattern::create(text.trim());
        if (!pattern) {
            error = "invalid --query-driver glob '" + text.str() +
                    "': " + llvm::toString(pattern.takeError());
            return false;
        }
        patterns.push_back(std::move(*pattern));
    }
    if (patterns.empty()) {
        error = "--query-driver needs at least one glob";
        return false;
    }

    // Maps a cache key to its facts. A failed query is stored as nullopt, so each distinct key is
    // run once and gives at most one notice.
    std::map<std::string, std::optional<CompilerFacts>> queried;
    for (FrontEnd::CompileCommand& command : commands) {
        const std::string compiler = CompilerPath(command);
        const std::optional<bool> cplusplus = IsCplusplus(command);
        if (compiler.empty() || !cplusplus) {
            continue;
        }
        bool allowed = false;
        for (const llvm::GlobPattern& pattern : patterns) {
            // The compiler is allowed when it matches any one of the globs.
            allowed = allowed || pattern.match(compiler);
        }
        if (!allowed) {
            continue;
        }
        const OwnFlags own = ReadOwnFlags(command.arguments);
        // The parts are joined with NUL bytes, for example "/usr/bin/g++", NUL, "c++", NUL,
        // "-m32". Two commands share a query only when compiler, language and relevant flags are
        // all equal.
        std::string key = compiler + '\0' + (*cplusplus ? "c++" : "c");
        for (const std::string& flag : own.relevant) {
            key += '\0' + flag;
        }
        // try_emplace adds an empty entry only for a new key; later commands with the same key
        // reuse the stored result, success or failure.
        auto [entry, isNew] = queried.try_emplace(key);
        if (isNew) {
            std::string problem;
            entry->second = QueryCompiler(compiler, own.relevant, *cplusplus, problem);
            if (!entry->second) {
                notices.push_back("--query-driver: cannot query '" + compiler + "': " + problem);
            }
        }
        if (entry->second) {
            const std::vector<std::string> learned = LearnedFlags(*entry->second, own);
            // Learned flags go right after the compiler, ahead of any --extra-arg-before arguments
            // inserted earlier.
            command.arguments.insert(command.arguments.begin() + 1, learned.begin(), learned.end());
        }
    }
    return true;
}

std::string DidNotCompileHint(const FrontEnd::CompileCommand& command, bool queryDriverGiven) {
    if (queryDriverGiven || command.arguments.empty()) {
        return {};
    }
    const llvm::StringRef compiler = llvm::sys::path::filename(command.arguments.front());
    // Any compiler whose file name contains "clang", such as "clang++-15", gets no hint.
    if (compiler.contains("clang")) {
        return {};
    }
    return " (the command names '" + compiler.str() +
           "', not Clang: --query-driver may help it learn that compiler's defaults)";
}

}  // namespace Qor::Sentrel
