/*
 * Parses `.sentrel.yaml` text with llvm's YAML stream into a ProjectConfig and reports the first
 * problem as a single "FILE:LINE:COL: KEY: reason" line. ProjectConfigs maps a path to its
 * configuration by walking up directories to the nearest such file, caching by directory and by
 * file. When InheritParentConfig is true, Read merges a file with the configuration above it
 * through MergeProjectConfig. DumpProjectConfig prints the effective values back as YAML.
 */
#include "tools/sentrel/ProjectConfig.h"

#include <sstream>

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Regex.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/YAMLParser.h"
#include "tools/sentrel/JsonNesting.h"

namespace Qor::Sentrel {
namespace {

constexpr const char* kFileName = ".sentrel.yaml";
// 1 << 20 is 1,048,576 bytes; Read refuses a larger file before parsing it.
constexpr std::size_t kMaxFileSize = 1 << 20;

// The first diagnostic of the YAML parser, as "LINE:COL: message".
struct ParserDiagnostic {
    std::string text;
    // Keeps only the first message and drops later ones. The column gets 1 added to make it
    // one-based, while the line number is used as given.
    static void Handle(const llvm::SMDiagnostic& diagnostic, void* context) {
        auto* self = static_cast<ParserDiagnostic*>(context);
        if (self->text.empty()) {
            self->text = std::to_string(diagnostic.getLineNo()) + ":" +
                         std::to_string(diagnostic.getColumnNo() + 1) + ": " +
                         diagnostic.getMessage().str();
        }
    }
};

// Converts YAML nodes into typed values and keeps the first failure, with the node's position, in
// error_. Fail always returns false, so callers can write `ok = reader.Fail(...)`. path_ is a
// reference, so a Reader must not outlive the path string it was given.
class Reader {
public:
    Reader(const std::string& path, llvm::SourceMgr& sources) : path_(path), sources_(sources) {}

    std::string Where(const llvm::yaml::Node* node) const {
        const auto [line, column] = sources_.getLineAndColumn(node->getSourceRange().Start);
        return path_ + ":" + std::to_string(line) + ":" + std::to_string(column);
    }
    std::string Line(const llvm::yaml::Node* node) const {
        return path_ + ":" +
               std::to_string(sources_.getLineAndColumn(node->getSourceRange().Start).first);
    }
    bool Fail(const llvm::yaml::Node* node, llvm::StringRef key, const std::string& reason) {
        if (error_.empty()) {
            error_ = Where(node) + ": " + key.str() + ": " + reason;
        }
        return false;
    }
    // A scalar's text; fails for anything else.
    std::optional<std::string> Scalar(llvm::yaml::Node* node, llvm::StringRef key) {
        auto* scalar = llvm::dyn_cast_or_null<llvm::yaml::ScalarNode>(node);
        if (scalar == nullptr) {
            // An absent value such as "Checks:" with nothing after it is a NullNode and reads as
            // an empty string, so the key counts as set but empty.
            if (llvm::isa_and_nonnull<llvm::yaml::NullNode>(node)) {
                return std::string();
            }
            Fail(node, key, "expected a text");
            return std::nullopt;
        }
        llvm::SmallString<64> storage;
        // getValue may return text held in storage, so it is copied into a std::string before
        // storage goes out of scope.
        return scalar->getValue(storage).str();
    }
    std::optional<bool> Bool(llvm::yaml::Node* node, llvm::StringRef key) {
        std::optional<std::string> text = Scalar(node, key);
        if (!text) {
            return std::nullopt;
        }
        llvm::Optional<bool> value = llvm::yaml::parseBool(*text);
        if (!value) {
            Fail(node, key, "expected true or false, not '" + *text + "'");
            return std::nullopt;
        }
        return *value;
    }
    // A list of names as text ("a,b") or as a sequence of texts.
    std::optional<std::string> NameList(llvm::yaml::Node* node, llvm::StringRef key) {
        // A scalar passes through unchanged, and a sequence such as [a, b] is joined into "a,b",
        // so both forms reach callers as one comma list.
        auto* sequence = llvm::dyn_cast_or_null<llvm::yaml::SequenceNode>(node);
        if (sequence == nullptr) {
            return Scalar(node, key);
        }
        std::string joined;
        for (llvm::yaml::Node& item : *sequence) {
            std::optional<std::string> name = Scalar(&item, key);
            if (!name) {
                return std::nullopt;
            }
            joined += (joined.empty() ? "" : ",") + *name;
        }
        return joined;
    }

    const std::string& Error() const { return error_; }

private:
    const std::string& path_;
    llvm::SourceMgr& sources_;
    std::string error_;
};

std::string Directory(const std::string& path) {
    return llvm::sys::path::parent_path(path).str();
}

// Uses YAML single-quote style, where an embedded quote is doubled: it's becomes 'it''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::optional<ProjectConfig> ParseProjectConfig(std::string_view text, const std::string& path,
                                                std::string& error,
                                                std::vector<std::string>& warnings) {
    ProjectConfig config;
    // The file list starts with this file, so a merge that puts the parent's list first yields the
    // nearest file last.
    config.files.push_back(path);
    if (JsonNestsDeeperThan(text, kMaxJsonNesting)) {
        error = path + ": nested too deeply";
        return std::nullopt;
    }
    llvm::SourceMgr sources;
    ParserDiagnostic diagnostic;
    sources.setDiagHandler(&ParserDiagnostic::Handle, &diagnostic);
    llvm::yaml::Stream stream(llvm::StringRef(text.data(), text.size()), sources, false);
    Reader reader(path, sources);
    std::string currentKey;  // the key whose value is being read, for parser errors
    // Prefers the parser's message. For example, "3:5: bad token" while reading Checks gives at =
    // 3 and becomes "FILE:3:5: Checks: bad token". Without a parser message, the Reader's first
    // failure is used.
    auto fail = [&]() -> std::optional<ProjectConfig> {
        if (diagnostic.text.empty()) {
            error = reader.Error();
        } else {
            // "LINE:COL: message" becomes "FILE:LINE:COL: KEY: message".
            const std::size_t at = diagnostic.text.find(": ");
            error = path + ":" + diagnostic.text.substr(0, at) + ": " +
                    (currentKey.empty() ? std::string("(top level)") : currentKey) +
                    diagnostic.text.substr(at);
        }
        return std::nullopt;
    };
    llvm::yaml::document_iterator document = stream.begin();
    // When there is no document, or the stream failed first, the result is an empty configuration
    // unless the parser reported something.
    if (document == stream.end() || stream.failed()) {
        return diagnostic.text.empty() ? std::optional(config) : fail();
    }
    llvm::yaml::Node* root = document->getRoot();
    if (llvm::isa_and_nonnull<llvm::yaml::NullNode>(root) && !stream.failed()) {
        return config;
    }
    auto* map = llvm::dyn_cast_or_null<llvm::yaml::MappingNode>(root);
    if (map == nullptr) {
        // The Reader records a reason only for a root that exists but is not a mapping and only
        // when the parser gave no message. Otherwise the parser's message stands.
        if (root != nullptr && diagnostic.text.empty()) {
            reader.Fail(root, "(top level)", "expected a mapping of keys to values");
        }
        return fail();
    }
    for (llvm::yaml::KeyValueNode& entry : *map) {
        auto* keyNode = llvm::dyn_cast_or_null<llvm::yaml::ScalarNode>(entry.getKey());
        // The YAML nodes are parsed as they are visited, so a syntax error can appear in the
        // middle of the loop. That is why stream.failed() is checked after each access.
        if (keyNode == nullptr || stream.failed()) {
            if (keyNode == nullptr && entry.getKey() != nullptr && diagnostic.text.empty()) {
                reader.Fail(entry.getKey(), "(key)", "expected a key name");
            }
            return fail();
        }
        llvm::SmallString<32> keyStorage;
        const llvm::StringRef key = keyNode->getValue(keyStorage);
        // Lets fail() name the key whose value was being read when a parser error comes up.
        currentKey = key.str();
        llvm::yaml::Node* value = entry.getValue();
        if (stream.failed() || value == nullptr) {
            return fail();
        }
        bool ok = true;
        if (key == "Checks") {
            // Assigning the optional both stores the list and yields success. A failed read leaves
            // the key nullopt and ends the parse.
            ok = (config.checks = reader.NameList(value, key)).has_value();
        } else if (key == "WarningsAsErrors") {
            ok = (config.warningsAsErrors = reader.NameList(value, key)).has_value();
        } else if (key == "HeaderFilterRegex") {
            ok = (config.headerFilter = reader.Scalar(value, key)).has_value();
            std::string reason;
            // The pattern is compiled here so that an invalid one is reported at its place in the
            // file.
            if (ok && !llvm::Regex(llvm::StringRef(*config.headerFilter)).isValid(reason)) {
                ok = reader.Fail(value, key, "invalid regular expression: " + reason);
            }
        } else if (key == "SystemHeaders") {
            ok = (config.systemHeaders = reader.Bool(value, key)).has_value();
        } else if (key == "InheritParentConfig") {
            std::optional<bool> inherit = reader.Bool(value, key);
            ok = inherit.has_value();
            config.inheritParent = inherit.value_or(false);
        } else if (key == "Baseline") {
            std::optional<std::string> baseline = reader.Scalar(value, key);
            ok = baseline.has_value();
            // A relative baseline is resolved against the file's directory: "old.sarif" in
            // /w/p/.sentrel.yaml becomes "/w/p/old.sarif". An empty value stays set but empty, so
            // in a merge it overrides a parent's baseline.
            if (ok && !baseline->empty()) {
                llvm::SmallString<256> absolute(*baseline);
                llvm::sys::fs::make_absolute(Directory(path), absolute);
                config.baseline = absolute.str().str();
            } else if (ok) {
                config.baseline = std::string();
            }
        } else if (key == "Settings") {
            // A plain dyn_cast is enough because value was checked for null above. A null Settings
            // value is accepted and adds nothing.
            auto* settings = llvm::dyn_cast<llvm::yaml::MappingNode>(value);
            if (settings == nullptr) {
                ok = llvm::isa<llvm::yaml::NullNode>(value) ||
                     reader.Fail(value, key, "expected a mapping of setting names to values");
            } else {
                for (llvm::yaml::KeyValueNode& setting : *settings) {
                    std::optional<std::string> name = reader.Scalar(setting.getKey(), key);
                    std::optional<std::string> text =
                        name ? reader.Scalar(setting.getValue(), key) : std::nullopt;
                    if (!text || stream.failed()) {
                        ok = false;
                        break;
                    }
                    if (name->empty()) {
                        ok = reader.Fail(setting.getKey(), key, "a setting needs a name");
                        break;
                    }
                    // Records the setting's "FILE:LINE" for later messages. Repeated names are all
                    // kept, in file order.
                    config.settings.push_back({*name, *text, reader.Line(setting.getKey())});
                }
            }
        } else {
            warnings.push_back(reader.Where(keyNode) + ": unknown key '" + key.str() + "' ignored");
            // skip() consumes the unknown key's value so the lazy parser can move on to the next
            // entry.
            entry.skip();
        }
        if (!ok || stream.failed()) {
            return fail();
        }
    }
    if (stream.failed()) {
        return fail();
    }
    if (++document != stream.end()) {
        error = path + ": holds more than one document";
        return std::nullopt;
    }
    return config;
}

// Each optional key takes the child's value whenever the child set it, even to empty. A parent
// Checks of 'bounds' survives under an unset child but not under a child with ''. Settings and
// files are the parent's followed by the child's.
ProjectConfig MergeProjectConfig(const ProjectConfig& parent, const ProjectConfig& child) {
    ProjectConfig merged = child;
    merged.checks = child.checks ? child.checks : parent.checks;
    merged.headerFilter = child.headerFilter ? child.headerFilter : parent.headerFilter;
    merged.systemHeaders = child.systemHeaders ? child.systemHeaders : parent.systemHeaders;
    merged.warningsAsErrors =
        child.warningsAsErrors ? child.warningsAsErrors : parent.warningsAsErrors;
    merged.baseline = child.baseline ? child.baseline : parent.baseline;
    merged.settings = parent.settings;
    merged.settings.insert(merged.settings.end(), child.settings.begin(), child.settings.end());
    merged.files = parent.files;
    merged.files.insert(merged.files.end(), child.files.begin(), child.files.end());
    merged.inheritParent = parent.inheritParent;
    return merged;
}

ProjectConfigs::ProjectConfigs(std::string fixedFile) : fixedFile_(std::move(fixedFile)) {}

const ProjectConfig* ProjectConfigs::For(const std::string& path, bool isDirectory,
                                         std::string& error) {
    // With a fixed file there is no directory walk, and every path gets the same cached
    // configuration.
    if (!fixedFile_.empty()) {
        return Read(fixedFile_, error);
    }
    llvm::SmallString<256> absolute(path);
    // Making the path absolute and removing "." and ".." lets "/w/p/src/../a.cpp" and "/w/p/a.cpp"
    // share the cache entry for "/w/p".
    llvm::sys::fs::make_absolute(absolute);
    llvm::sys::path::remove_dots(absolute, /*remove_dot_dot=*/true);
    return ForDirectory(isDirectory ? absolute.str().str() : Directory(absolute.str().str()),
                        error);
}

const ProjectConfig* ProjectConfigs::ForDirectory(const std::string& directory,
                                                  std::string& error) {
    if (auto known = byDirectory_.find(directory); known != byDirectory_.end()) {
        return known->second.get();
    }
    // Starting from empty_ means a walk that reaches the root without finding a file yields an
    // empty configuration.
    const ProjectConfig* found = &empty_;
    llvm::SmallString<256> candidate(directory);
    llvm::sys::path::append(candidate, kFileName);
    if (llvm::sys::fs::exists(candidate)) {
        found = Read(candidate.str().str(), error);
    } else if (const std::string parent = Directory(directory);
               !parent.empty() && parent != directory) {
        // Recursing caches every directory on the way up, so later lookups below stop at the first
        // cached level. An empty or unchanged parent marks the root and ends the walk.
        found = ForDirectory(parent, error);
    }
    // Failures are not cached, so the same directory is read again on the next call.
    if (found == nullptr) {
        return nullptr;
    }
    // Each entry owns its copy through a unique_ptr, so returned pointers stay valid as the map
    // grows.
    byDirectory_[directory] = std::make_unique<ProjectConfig>(*found);
    return byDirectory_[directory].get();
}

const ProjectConfig* ProjectConfigs::Read(const std::string& file, std::string& error) {
    if (auto known = byFile_.find(file); known != byFile_.end()) {
        return known->second.get();
    }
    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
        llvm::MemoryBuffer::getFile(file, /*IsText=*/true);
    if (!buffer) {
        error = "cannot read the configuration '" + file + "': " + buffer.getError().message();
        return nullptr;
    }
    if ((*buffer)->getBufferSize() > kMaxFileSize) {
        error = file + ": larger than a configuration can be";
        return nullptr;
    }
    std::optional<ProjectConfig> config =
        ParseProjectConfig((*buffer)->getBuffer(), file, error, warnings_);
    if (!config) {
        return nullptr;
    }
    // Inheritance starts from the directory above the file's own, so a file never inherits itself.
    // At the root the flag has no effect.
    if (config->inheritParent) {
        const std::string directory = Directory(file);
        const std::string parent = Directory(directory);
        if (!parent.empty() && parent != directory) {
            const ProjectConfig* inherited = ForDirectory(parent, error);
            if (inherited == nullptr) {
                return nullptr;
            }
            config = MergeProjectConfig(*inherited, *config);
        }
    }
    byFile_[file] = std::make_unique<ProjectConfig>(std::move(*config));
    return byFile_[file].get();
}

std::vector<std::string> ProjectConfigs::TakeWarnings() {
    return std::exchange(warnings_, {});
}

// Unset keys print as empty text or false, so the dump does not show which keys were unset.
// InheritParentConfig is not printed.
std::string DumpProjectConfig(const ProjectConfig& config, const std::string& path) {
    std::ostringstream out;
    out << "# configuration for " << path << "\n";
    for (const std::string& file : config.files) {
        out << "# from " << file << "\n";
    }
    out << "Checks: " << Quoted(config.checks.value_or("")) << "\n";
    out << "HeaderFilterRegex: " << Quoted(config.headerFilter.value_or("")) << "\n";
    out << "SystemHeaders: " << (config.systemHeaders.value_or(false) ? "true" : "false") << "\n";
    out << "WarningsAsErrors: " << Quoted(config.warningsAsErrors.value_or("")) << "\n";
    out << "Settings:" << (config.settings.empty() ? " {}" : "") << "\n";
    for (const ProjectConfig::Setting& setting : config.settings) {
        out << "  " << Quoted(setting.name) << ": " << Quoted(setting.value) << "\n";
    }
    out << "Baseline: " << Quoted(config.baseline.value_or("")) << "\n";
    return out.str();
}

}  // namespace Qor::Sentrel
