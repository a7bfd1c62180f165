#include "tools/sentrel/PreprocessedDigest.h"

#include <algorithm>
#include <array>

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendActions.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Tooling/ArgumentsAdjusters.h"
#include "clang/Tooling/Tooling.h"
#include "frontend/ResourceDir.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SHA1.h"
#include "llvm/Support/VirtualFileSystem.h"
#include "tools/sentrel/Checksum64.h"

namespace Qor::Sentrel {
namespace {

std::string HexOf(llvm::ArrayRef<std::uint8_t> bytes) {
    std::string hex;
    for (std::uint8_t byte : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // Each byte becomes two lowercase hex digits, high nibble first: 0x3f gives "3f", and 20
        // SHA-1 bytes give 40 characters.
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

class Digest {
public:
    void Add(llvm::StringRef text) {
        // Each piece is prefixed with its length as 8 raw bytes in host byte order, so "ab" then
        // "c" hashes differently from "a" then "bc".
        const std::uint64_t size = text.size();
        hasher_.update(llvm::ArrayRef<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&size),
                                                    sizeof size));
        hasher_.update(text);
    }
    // Numbers are hashed as their decimal text, so 12 and the string "12" add the same bytes.
    void Add(std::uint64_t number) { Add(llvm::StringRef(std::to_string(number))); }
    std::string Hex() {
        // This finishes the hash, so every Add must come before Hex.
        const llvm::StringRef bytes = hasher_.final();
        return HexOf(llvm::ArrayRef<std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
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
    DigestAction(Digest& digest, std::vector<InputFile>* inputs, std::string directory)
        : digest_(digest), inputs_(inputs), directory_(std::move(directory)) {}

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
                // File and line are hashed only when they change, and the column for every token.
                // A token that moves therefore changes the digest even when its spelling does not.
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
            // Tokens without a valid presumed location still add their spelling.
            digest_.Add(preprocessor.getSpelling(token));
        }
        // Inputs are recorded after lexing, when every file the preprocessor read is in the source
        // manager.
        if (inputs_ != nullptr) {
            RecordInputs(sources);
        }
    }

private:
    // The bytes the preprocessor read, as it read them: a file changed on disk
    // since then no longer matches.
    void RecordInputs(const clang::SourceManager& sources) {
        for (auto it = sources.fileinfo_begin(); it != sources.fileinfo_end(); ++it) {
            llvm::Optional<llvm::StringRef> bytes = it->second->getBufferDataIfLoaded();
            // Entries without a file, or whose buffer was never loaded, are skipped.
            if (it->first == nullptr || !bytes) {
                continue;
            }
            llvm::SmallString<256> path(it->first->getName());
            // Relative names are resolved against the command's directory, or the process's
            // directory when the command names none.
            if (!llvm::sys::path::is_absolute(path) && !directory_.empty()) {
                llvm::sys::fs::make_absolute(directory_, path);
            }
            // Kept as opened: ".." may follow a symbolic link.
            inputs_->push_back({std::string(path.str()),
                                FileHash(std::string_view(bytes->data(), bytes->size()))});
        }
    }

    Digest& digest_;
    std::vector<InputFile>* inputs_;
    std::string directory_;
};

}  // namespace

std::string ContentHash(std::string_view bytes) {
    const std::array<std::uint8_t, 20> hash = llvm::SHA1::hash(llvm::ArrayRef<std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Unlike Digest, no length prefix is added, so the result is the plain SHA-1 of the bytes as
    // 40 hex digits.
    return HexOf(hash);
}

std::optional<std::string> DigestPreprocessedSource(const FrontEnd::CompileCommand& command,
                                                    const FrontEnd::FrontEndOptions& options,
                                                    std::string_view salt,
                                                    std::vector<InputFile>* inputs) {
    namespace tooling = clang::tooling;
    std::vector<std::string> arguments = command.arguments;
    if (arguments.empty()) {
        // Index 0 is treated as the program and skipped by the searches and insertions below, so
        // an empty list gets a compiler name there.
        arguments.push_back("clang++");
    }
    // The adjusters drop output and dependency-file options and force syntax-only, so the run
    // writes no files.
    arguments = tooling::getClangStripOutputAdjuster()(arguments, command.file);
    arguments = tooling::getClangStripDependencyFileAdjuster()(arguments, command.file);
    arguments = tooling::getClangSyntaxOnlyAdjuster()(arguments, command.file);
    // The search starts at index 1 so that a program named like the file does not count; the file
    // is appended when absent.
    if (std::find(arguments.begin() + 1, arguments.end(), command.file) == arguments.end()) {
        arguments.push_back(command.file);
    }
    const std::string resourceDir =
        options.resourceDir.empty() ? FrontEnd::DefaultResourceDir() : options.resourceDir;
    std::vector<std::string> extra = {"-w", "-fno-color-diagnostics"};
    if (!resourceDir.empty()) {
        extra.push_back("-resource-dir=" + resourceDir);
    }
    // The extra flags go right after the program name, ahead of the command's own arguments.
    arguments.insert(arguments.begin() + 1, extra.begin(), extra.end());

    Digest digest;
    // Salt, directory and the final arguments are hashed before any token, so the same source with
    // other options or another salt gives another digest.
    digest.Add(llvm::StringRef(salt.data(), salt.size()));
    digest.Add(command.directory);
    for (const std::string& argument : arguments) {
        digest.Add(argument);
    }
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fileSystem(
        llvm::vfs::createPhysicalFileSystem().release());
    // setCurrentWorkingDirectory returns an error code that is true on failure, so an unusable
    // directory gives nullopt.
    if (!command.directory.empty() && fileSystem->setCurrentWorkingDirectory(command.directory)) {
        return std::nullopt;
    }
    llvm::IntrusiveRefCntPtr<clang::FileManager> files(
        new clang::FileManager(clang::FileSystemOptions(), fileSystem));
    clang::DiagnosticConsumer quiet;  // counts errors, prints nothing
    // Input paths fall back to the process's current directory. If that lookup fails too, the
    // directory stays empty and relative paths are recorded as they are.
    std::string directory = command.directory;
    if (directory.empty()) {
        llvm::SmallString<256> current;
        if (!llvm::sys::fs::current_path(current)) {
            directory = std::string(current.str());
        }
    }
    tooling::ToolInvocation invocation(
        arguments, std::make_unique<DigestAction>(digest, inputs, directory), files.get());
    invocation.setDiagnosticConsumer(&quiet);
    // Any error diagnostic rejects the digest, even when the invocation reports success.
    if (!invocation.run() || quiet.getNumErrors() != 0) {
        return std::nullopt;
    }
    return digest.Hex();
}

}  // namespace Qor::Sentrel
