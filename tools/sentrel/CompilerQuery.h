#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Sentrel {

// What a compiler does by default for one language and set of flags, as it
// says itself when asked to preprocess nothing verbosely.
struct CompilerFacts {
    std::string standard;                     // "gnu++17", "c17"; empty when the output named none
    std::string target;                       // "x86_64-linux-gnu"; empty when none was printed
    std::vector<std::string> systemIncludes;  // the <...> search list, in order
};

// Reads the facts from the compiler's macro dump (`-E -dM`, standard output)
// and its verbose log (`-v`, standard error). `cplusplus` says which language
// was asked for. Never fails: what is missing stays empty.
CompilerFacts ParseCompilerOutput(std::string_view macros, std::string_view verbose,
                                  bool cplusplus);

// Runs `compiler -E -dM -v -x LANGUAGE FLAGS... -` with empty input (killed
// after a few seconds) and parses what it prints. Nullopt with a one-line
// `error` when it cannot be run or fails.
std::optional<CompilerFacts> QueryCompiler(const std::string& compiler,
                                           const std::vector<std::string>& flags, bool cplusplus,
                                           std::string& error);

}  // namespace Qor::Sentrel
