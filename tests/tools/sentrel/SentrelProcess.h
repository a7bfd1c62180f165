#pragma once

#include <string>
#include <vector>

namespace Qor::Sentrel::Testing {

// The sentrel executable run as a user runs it.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs SENTREL_PATH with `arguments` in `directory` (empty: the current one)
// and waits for it; standard input reads `input`.
ProcessResult RunSentrel(const std::vector<std::string>& arguments,
                         const std::string& directory = "", const std::string& input = "");

}  // namespace Qor::Sentrel::Testing
