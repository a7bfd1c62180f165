#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace clang {
class Preprocessor;
}  // namespace clang

namespace Qor::IR {
class Cfg;
class Suppression;
class SuppressionManager;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

// The warning pragmas of one translation unit and the suppression they put in
// force at each line:
//
//   #pragma warning(push)            saves the numbers switched off
//   #pragma warning(pop)             restores them
//   #pragma warning(disable: N ...)  switches N off until popped or re-enabled
//   #pragma warning(default: N ...)  switches N on again
//   #pragma warning(suppress: N ...) switches N off for the next line of code
//
// Several specifiers may share one pragma, separated by ';'. Other specifiers
// (error, once, levels) change nothing here. The state is kept per file, from
// an empty one at the file's top; a pop without a push is ignored. Pragmas in
// code the preprocessor skips have no effect, as in a compiler.
class PragmaSuppressions {
public:
    PragmaSuppressions();
    ~PragmaSuppressions();
    PragmaSuppressions(const PragmaSuppressions&) = delete;
    PragmaSuppressions& operator=(const PragmaSuppressions&) = delete;

    // Starts recording the pragmas `preprocessor` reads. Must be called before
    // it reads the main file; the object must outlive the preprocessor.
    void Attach(clang::Preprocessor& preprocessor);

    // Sets every node of `cfg` that has a location to the suppression in force
    // there, interned by the graph's suppression manager. Nodes in lines with
    // nothing switched off get null (no suppression).
    void Apply(IR::Cfg& cfg);

    enum class Action { Push, Pop, Disable, Enable, Suppress };
    // One pragma specifier at a line of a file (file names as the front end's
    // locations name them).
    void Record(std::string_view file, std::uint64_t line, Action action,
                std::vector<std::uint32_t> numbers);

    // The numbers switched off at `line` of `file`, ascending.
    std::vector<std::uint32_t> NumbersAt(std::string_view file, std::uint64_t line);

private:
    struct Event {
        std::uint64_t line;
        Action action;
        std::vector<std::uint32_t> numbers;
    };
    struct FileState;
    FileState& Prepare(std::string_view file);

    std::map<std::string, std::vector<Event>, std::less<>> events_;
    std::map<std::string, std::unique_ptr<FileState>, std::less<>> states_;
};

}  // namespace Qor::FrontEnd
