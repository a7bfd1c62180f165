// Runs Clang on one compile command: adjusts the command line for an analysis
// run, parses on a thread with a large stack, and lowers the unit through the
// lowering consumer.

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <functional>

#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/ArgumentsAdjusters.h"
#include "clang/Tooling/Tooling.h"
#include "frontend/FrontEnd.h"
#include "frontend/PragmaSuppressions.h"
#include "frontend/ResourceDir.h"
#include "frontend/TranslationUnitLowering.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/VirtualFileSystem.h"
#include "llvm/Support/raw_ostream.h"

namespace Qor::FrontEnd {

namespace {

// Deeply nested code is parsed and lowered recursively; the stack is reserved,
// not committed, so a large one costs address space only.
constexpr std::size_t kStackSizes[] = {std::size_t{1} << 30, std::size_t{256} << 20,
                                       std::size_t{64} << 20};

// Runs `work` on a new thread with the largest stack that can be had and waits
// for it. False (and `work` not run) when no such thread could be made.
bool RunOnLargeStack(const std::function<void()>& work) {
    auto entry = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    for (std::size_t size : kStackSizes) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) {
            return false;
        }
        pthread_t thread{};
        bool started = pthread_attr_setstacksize(&attributes, size) == 0 &&
                       pthread_create(&thread, &attributes, entry,
                                      const_cast<std::function<void()>*>(&work)) == 0;
        pthread_attr_destroy(&attributes);
        if (started) {
            pthread_join(thread, nullptr);
            return true;
        }
    }
    return false;
}

class ErrorCollector : public clang::DiagnosticConsumer {
public:
    explicit ErrorCollector(std::vector<std::string>& lines) : lines_(lines) {}

    void HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                          const clang::Diagnostic& info) override {
        clang::DiagnosticConsumer::HandleDiagnostic(level, info);
        if (level < clang::DiagnosticsEngine::Error) {
            return;
        }
        llvm::SmallString<256> message;
        info.FormatDiagnostic(message);
        std::string line;
        llvm::raw_string_ostream out(line);
        if (info.hasSourceManager() && info.getLocation().isValid()) {
            clang::PresumedLoc place = info.getSourceManager().getPresumedLoc(info.getLocation());
            if (place.isValid()) {
                out << place.getFilename() << ":" << place.getLine() << ":" << place.getColumn()
                    << ": ";
            }
        }
        out << (level == clang::DiagnosticsEngine::Fatal ? "fatal error: " : "error: ") << message;
        out.flush();
        // A broken unit can produce very many; the first ones tell the story.
        if (lines_.size() < 50) {
            lines_.push_back(std::move(line));
        }
    }

private:
    std::vector<std::string>& lines_;
};

class LoweringAction : public clang::ASTFrontendAction {
public:
    LoweringAction(const FrontEndOptions& options, const FunctionSink& sink, FrontEndStats& stats,
                   std::exception_ptr& sinkFailure)
        : options_(options),
          sink_([this, &sink](IR::Cfg& cfg) {
              // Each node gets the suppression its line's warning pragmas put in force.
              pragmas_.Apply(cfg);
              sink(cfg);
          }),
          stats_(stats),
          sinkFailure_(sinkFailure) {}

protected:
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance& compiler,
                                                          llvm::StringRef) override {
        pragmas_.Attach(compiler.getPreprocessor());
        return MakeLoweringConsumer(options_, sink_, stats_, sinkFailure_);
    }

private:
    const FrontEndOptions& options_;
    PragmaSuppressions pragmas_;
    const FunctionSink sink_;
    FrontEndStats& stats_;
    std::exception_ptr& sinkFailure_;
};

std::string AbsolutePath(const std::string& directory, const std::string& path) {
    llvm::SmallString<256> absolute(path);
    if (!llvm::sys::path::is_absolute(absolute) && !directory.empty()) {
        llvm::sys::fs::make_absolute(directory, absolute);
    }
    llvm::sys::path::remove_dots(absolute, /*remove_dot_dot=*/true);
    return std::string(absolute.str());
}

// Whether the command line names the source file already (as given, or by a
// relative path from the command's directory).
bool NamesFile(const std::vector<std::string>& arguments, const CompileCommand& command) {
    std::string file = AbsolutePath(command.directory, command.file);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == command.file || (!argument.empty() && argument[0] != '-' &&
                                         AbsolutePath(command.directory, argument) == file)) {
            return true;
        }
    }
    return false;
}

bool HasOption(const std::vector<std::string>& arguments, llvm::StringRef prefix) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return llvm::StringRef(argument).startswith(prefix);
    });
}

std::vector<std::string> AnalysisCommandLine(const CompileCommand& command,
                                             const FrontEndOptions& options) {
    std::vector<std::string> arguments = command.arguments;
    if (arguments.empty()) {
        arguments.push_back("clang++");
    }
    namespace tooling = clang::tooling;
    arguments = tooling::getClangStripOutputAdjuster()(arguments, command.file);
    arguments = tooling::getClangStripDependencyFileAdjuster()(arguments, command.file);
    arguments = tooling::getClangSyntaxOnlyAdjuster()(arguments, command.file);
    if (!NamesFile(arguments, command)) {
        arguments.push_back(command.file);
    }
    std::vector<std::string> extra;
    if (!HasOption(arguments, "-resource-dir")) {
        std::string directory =
            options.resourceDir.empty() ? DefaultResourceDir() : options.resourceDir;
        if (!directory.empty()) {
            extra.push_back("-resource-dir=" + directory);
        }
    }
    // Only errors are collected (warnings are not the analysis's business), and
    // nothing is printed: no "N errors generated" summary either.
    extra.push_back("-w");
    extra.push_back("-fno-color-diagnostics");
    extra.push_back("-fno-caret-diagnostics");
    arguments.insert(arguments.begin() + 1, extra.begin(), extra.end());
    return arguments;
}

void Run(const CompileCommand& command, const FrontEndOptions& options, const FunctionSink& sink,
         TranslationUnitResult& result, std::exception_ptr& sinkFailure) {
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fileSystem(
        llvm::vfs::createPhysicalFileSystem().release());
    if (!command.directory.empty()) {
        if (std::error_code error = fileSystem->setCurrentWorkingDirectory(command.directory)) {
            result.diagnostics.push_back("fatal error: cannot use directory '" + command.directory +
                                         "': " + error.message());
            return;
        }
    }
    llvm::IntrusiveRefCntPtr<clang::FileManager> files(
        new clang::FileManager(clang::FileSystemOptions(), fileSystem));
    ErrorCollector errors(result.diagnostics);
    clang::tooling::ToolInvocation invocation(
        AnalysisCommandLine(command, options),
        std::make_unique<LoweringAction>(options, sink, result.stats, sinkFailure), files.get());
    invocation.setDiagnosticConsumer(&errors);
    invocation.run();
    result.parsed = result.stats.translationUnits != 0;
    result.hadErrors = errors.getNumErrors() != 0;
}

}  // namespace

TranslationUnitResult LowerTranslationUnit(const CompileCommand& command,
                                           const FrontEndOptions& options,
                                           const FunctionSink& sink) {
    TranslationUnitResult result;
    std::exception_ptr failure;
    std::exception_ptr sinkFailure;
    auto work = [&] {
        try {
            Run(command, options, sink, result, sinkFailure);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (!RunOnLargeStack(work)) {
        // No thread with a large stack could be made (address space limits):
        // work here, with the depth limits as the only guard.
        work();
    }
    if (sinkFailure) {
        std::rethrow_exception(sinkFailure);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}

}  // namespace Qor::FrontEnd
