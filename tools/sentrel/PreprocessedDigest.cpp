#include "tools/sentrel/PreprocessedDigest.h"

#include <algorithm>

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendActions.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Tooling/ArgumentsAdjusters.h"
#include "clang/Tooling/Tooling.h"
#include "frontend/ResourceDir.h"
#include "llvm/Support/SHA1.h"
#include "llvm/Support/VirtualFileSystem.h"

namespace Qor::Sentrel {
namespace {

class Digest {
public:
    void Add(llvm::StringRef text) {
        const std::uint64_t size = text.size();
        hasher_.update(llvm::ArrayRef<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&size),
                                                    sizeof size));
        hasher_.update(text);
    }
    void Add(std::uint64_t number) { Add(llvm::StringRef(std::to_string(number))); }
    std::string Hex() {
        std::string hex;
        for (std::uint8_t byte : hasher_.final()) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex.push_back(kDigits[byte >> 4]);
            hex.push_back(kDigits[byte & 15]);
        }
        return hex;
    }

private:
    llvm::SHA1 hasher_;
};

// Pragmas are consumed by the preprocessor's handlers and never reach the
// token stream: their text is taken from the source.
class PragmaText final : public clang::PPCallbacks {
public:
    PragmaText(Digest& digest, const clang::SourceManager& sources)
        : digest_(digest), sources_(sources) {}

    void PragmaDirective(clang::SourceLocation location, clang::PragmaIntroducerKind) override {
        const clang::SourceLocation spelling = sources_.getSpellingLoc(location);
        bool invalid = false;
        const llvm::StringRef buffer =
            sources_.getBufferData(sources_.getFileID(spelling), &invalid);
        if (invalid) {
            return;
        }
        const std::size_t start = sources_.getFileOffset(spelling);
        std::size_t end = start;
        while (end < buffer.size() && buffer[end] != '\n') {
            ++end;
        }
        digest_.Add("#pragma");
        digest_.Add(buffer.substr(start, end - start));
    }

private:
    Digest& digest_;
    const clang::SourceManager& sources_;
};

class DigestAction final : public clang::PreprocessorFrontendAction {
public:
    explicit DigestAction(Digest& digest) : digest_(digest) {}

protected:
    void ExecuteAction() override {
        clang::Preprocessor& preprocessor = getCompilerInstance().getPreprocessor();
        const clang::SourceManager& sources = preprocessor.getSourceManager();
        preprocessor.addPPCallbacks(std::make_unique<PragmaText>(digest_, sources));
        preprocessor.EnterMainSourceFile();
        std::string file;
        unsigned line = 0;
        clang::Token token;
        for (preprocessor.Lex(token); !token.is(clang::tok::eof); preprocessor.Lex(token)) {
            const clang::PresumedLoc place = sources.getPresumedLoc(token.getLocation());
            if (place.isValid()) {
                if (file != place.getFilename()) {
                    file = place.getFilename();
                    digest_.Add("#file");
                    digest_.Add(file);
                }
                if (line != place.getLine()) {
                    line = place.getLine();
                    digest_.Add("#line");
                    digest_.Add(line);
                }
                digest_.Add(place.getColumn());
            }
            digest_.Add(preprocessor.getSpelling(token));
        }
    }

private:
    Digest& digest_;
};

}  // namespace

std::optional<std::string> DigestPreprocessedSource(const FrontEnd::CompileCommand& command,
                                                    const FrontEnd::FrontEndOptions& options,
                                                    std::string_view salt) {
    namespace tooling = clang::tooling;
    std::vector<std::string> arguments = command.arguments;
    if (arguments.empty()) {
        arguments.push_back("clang++");
    }
    arguments = tooling::getClangStripOutputAdjuster()(arguments, command.file);
    arguments = tooling::getClangStripDependencyFileAdjuster()(arguments, command.file);
    arguments = tooling::getClangSyntaxOnlyAdjuster()(arguments, command.file);
    if (std::find(arguments.begin() + 1, arguments.end(), command.file) == arguments.end()) {
        arguments.push_back(command.file);
    }
    const std::string resourceDir =
        options.resourceDir.empty() ? FrontEnd::DefaultResourceDir() : options.resourceDir;
    std::vector<std::string> extra = {"-w", "-fno-color-diagnostics"};
    if (!resourceDir.empty()) {
        extra.push_back("-resource-dir=" + resourceDir);
    }
    arguments.insert(arguments.begin() + 1, extra.begin(), extra.end());

    Digest digest;
    digest.Add(llvm::StringRef(salt.data(), salt.size()));
    digest.Add(command.directory);
    for (const std::string& argument : arguments) {
        digest.Add(argument);
    }
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fileSystem(
        llvm::vfs::createPhysicalFileSystem().release());
    if (!command.directory.empty() && fileSystem->setCurrentWorkingDirectory(command.directory)) {
        return std::nullopt;
    }
    llvm::IntrusiveRefCntPtr<clang::FileManager> files(
        new clang::FileManager(clang::FileSystemOptions(), fileSystem));
    clang::DiagnosticConsumer quiet;  // counts errors, prints nothing
    tooling::ToolInvocation invocation(arguments, std::make_unique<DigestAction>(digest),
                                       files.get());
    invocation.setDiagnosticConsumer(&quiet);
    if (!invocation.run() || quiet.getNumErrors() != 0) {
        return std::nullopt;
    }
    return digest.Hex();
}

}  // namespace Qor::Sentrel
