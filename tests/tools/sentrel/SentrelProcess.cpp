/*
 * Runs the sentrel executable as a child process with its standard streams redirected to temporary
 * files, then reads back what it wrote. The input text is written to a file first, then the child
 * is forked, redirected and exec'd. The parent waits, and only after the wait are the output files
 * read and all three removed.
 */
#include "tests/tools/sentrel/SentrelProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Qor::Sentrel::Testing {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProcessResult RunSentrel(const std::vector<std::string>& arguments, const std::string& directory,
                         const std::string& input) {
    // mkstemp replaces XXXXXX in place, so each name must be a writable array.
    char outName[] = "/tmp/sentrel-out-XXXXXX";
    char errName[] = "/tmp/sentrel-err-XXXXXX";
    char inName[] = "/tmp/sentrel-in-XXXXXX";
    const int outFile = mkstemp(outName);
    const int errFile = mkstemp(errName);
    const int inFile = mkstemp(inName);
    ProcessResult result;
    // If any temporary file cannot be made, the result keeps exitCode -1 and empty output.
    if (outFile < 0 || errFile < 0 || inFile < 0) {
        return result;
    }
    std::ofstream(inName, std::ios::binary) << input;
    std::vector<std::string> argv = {SENTREL_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // execv needs mutable char pointers ending in a null entry. argv lives until the function
    // returns, so the pointers stay valid through the exec.
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(inFile, 0);
        dup2(outFile, 1);
        dup2(errFile, 2);
        // Exit code 127 from the child means chdir or execv failed.
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    // exitCode stays -1 if fork failed, the wait failed, or the child did not exit normally.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    close(outFile);
    close(errFile);
    close(inFile);
    // The files are read by name, from the start, so the child's write position in them does not
    // matter.
    result.out = ReadAll(outName);
    result.err = ReadAll(errName);
    std::remove(outName);
    std::remove(errName);
    std::remove(inName);
    return result;
}

}  // namespace Qor::Sentrel::Testing
