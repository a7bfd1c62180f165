/*
 * Learns a compiler's defaults by having it preprocess empty input with a macro dump and a verbose
 * log, then parsing both outputs. QueryCompiler captures standard output and standard error in
 * temporary files and removes them once read. ParseCompilerOutput reads the language standard from
 * the macros, through MacroValue, Number and Standard, and reads the target and the include search
 * list from the log.
 */
#include "tools/sentrel/CompilerQuery.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Program.h"

namespace Qor::Sentrel {
namespace {

// Passed to ExecuteAndWait as its wait limit; a compiler still running after it is killed and the
// query fails.
constexpr unsigned kSecondsToWait = 20;

// The value of `#define NAME VALUE` in a macro dump; empty when not defined.
std::optional<std::string> MacroValue(std::string_view macros, llvm::StringRef name) {
    llvm::SmallVector<llvm::StringRef, 0> lines;
    llvm::StringRef(macros.data(), macros.size()).split(lines, '\n');
    for (llvm::StringRef line : lines) {
        line = line.trim();
        // The exact "#define NAME" prefix is required. The check that follows rejects longer names
        // sharing that prefix, so "#define __cplusplus_x 1" does not match "__cplusplus". A bare
        // "#define NAME" gives an empty string, not nullopt.
        if (!line.consume_front("#define ") || !line.consume_front(name)) {
            continue;
        }
        if (line.empty() || line.front() == ' ') {
            return line.trim().str();
        }
    }
    return std::nullopt;
}

// The number of a macro value such as "201703L"; nullopt for anything else.
std::optional<long long> Number(const std::string& text) {
    llvm::StringRef digits(text);
    // "201703L" becomes 201703. Any other suffix or character makes getAsInteger report failure,
    // and the result is nullopt.
    digits.consume_back("L");
    long long value = 0;
    if (digits.getAsInteger(10, value)) {
        return std::nullopt;
    }
    return value;
}

std::string Standard(std::string_view macros, bool cplusplus) {
    // The GNU dialect name is chosen whenever __STRICT_ANSI__ is absent.
    const bool gnu = !MacroValue(macros, "__STRICT_ANSI__");
    if (cplusplus) {
        const std::optional<std::string> version = MacroValue(macros, "__cplusplus");
        const std::optional<long long> number = version ? Number(*version) : std::nullopt;
        if (!number) {
            return {};
        }
        const long long value = *number;
        // Picks the highest standard the value exceeds. For example, 201703 is not above 201703
        // but is above 201402, giving "17", and so "gnu++17" without __STRICT_ANSI__.
        const char* name = value > 202002   ? "2b"
                           : value > 201703 ? "20"
                           : value > 201402 ? "17"
                           : value > 201103 ? "14"
                           : value > 199711 ? "11"
                                            : "98";
        return std::string(gnu ? "gnu++" : "c++") + name;
    }
    const std::optional<std::string> version = MacroValue(macros, "__STDC_VERSION__");
    // Unlike in C++, a missing __STDC_VERSION__ becomes 0 and so "89" (for example "gnu89"). Only
    // a value that cannot be parsed returns empty; 201710 gives "17".
    const std::optional<long long> number = version ? Number(*version) : 0;
    if (!number) {
        return {};
    }
    const long long value = *number;
    const char* name = value > 201710   ? "2x"
                       : value > 201112 ? "17"
                       : value > 199901 ? "11"
                       : value > 0      ? "99"
                                        : "89";
    return std::string(gnu ? "gnu" : "c") + name;
}

}  // namespace

CompilerFacts ParseCompilerOutput(std::string_view macros, std::string_view verbose,
                                  bool cplusplus) {
    CompilerFacts facts;
    facts.standard = Standard(macros, cplusplus);
    llvm::SmallVector<llvm::StringRef, 0> lines;
    llvm::StringRef(verbose.data(), verbose.size()).split(lines, '\n');
    // Only lines that start with a space and come between the search-list header and "End of
    // search list." are taken as directories.
    bool inList = false;
    for (llvm::StringRef line : lines) {
        line = line.rtrim();
        if (line.startswith("Target: ")) {
            facts.target = line.drop_front(8).trim().str();
        } else if (line.startswith("#include <...> search starts here:")) {
            inList = true;
        } else if (line.startswith("End of search list.")) {
            inList = false;
        } else if (inList && line.startswith(" ")) {
            llvm::StringRef directory = line.trim();
            // Lines ending in " (framework directory)" are skipped, not added.
            if (directory.consume_back(" (framework directory)")) {
                continue;
            }
            facts.systemIncludes.push_back(directory.str());
        }
    }
    return facts;
}

std::optional<CompilerFacts> QueryCompiler(const std::string& compiler,
                                           const std::vector<std::string>& flags, bool cplusplus,
                                           std::string& error) {
    llvm::SmallString<128> outPath;
    llvm::SmallString<128> errPath;
    // If either temporary file cannot be made, the query ends before the compiler is run.
    if (llvm::sys::fs::createTemporaryFile("sentrel-query", "out", outPath) ||
        llvm::sys::fs::createTemporaryFile("sentrel-query", "err", errPath)) {
        error = "cannot create a temporary file";
        return std::nullopt;
    }
    // "-" makes the compiler read its source from standard input, and "-x" fixes the language,
    // since there is no file name to infer it from.
    std::vector<llvm::StringRef> arguments = {compiler, "-E", "-dM",
                                              "-v",     "-x", cplusplus ? "c++" : "c"};
    for (const std::string& flag : flags) {
        arguments.push_back(flag);
    }
    arguments.push_back("-");
    // The redirects are standard input, output and error, in that order. The empty path for
    // standard input gives the compiler no input.
    const llvm::Optional<llvm::StringRef> redirects[] = {llvm::StringRef(""), outPath.str(),
                                                         errPath.str()};
    std::string message;
    const int status = llvm::sys::ExecuteAndWait(compiler, arguments, llvm::None, redirects,
                                                 kSecondsToWait, 0, &message);
    // Both files are read before they are removed, and they are removed whatever the exit status.
    auto out = llvm::MemoryBuffer::getFile(outPath);
    auto err = llvm::MemoryBuffer::getFile(errPath);
    llvm::sys::fs::remove(outPath);
    llvm::sys::fs::remove(errPath);
    if (status != 0) {
        // ExecuteAndWait's own message is preferred, for example on a timeout; otherwise the
        // numeric status is reported.
        error = !message.empty() ? message : "exit status " + std::to_string(status);
        return std::nullopt;
    }
    if (!out || !err) {
        error = "its output cannot be read";
        return std::nullopt;
    }
    return ParseCompilerOutput((*out)->getBuffer(), (*err)->getBuffer(), cplusplus);
}

}  // namespace Qor::Sentrel
