/*
 * Builds direct keys and reads and writes manifests. DirectKeyOf hashes a unit's inputs as
 * length-prefixed fields. WriteManifest stores a preprocessed key together with each input's hash
 * and path. ParseManifest serves both CheckManifest, which rehashes every listed file, and
 * ManifestFiles, which only lists them.
 */
#include "tools/sentrel/DirectKey.h"

#include "tools/sentrel/Checksum64.h"
#include "tools/sentrel/WholeFile.h"

namespace Qor::Sentrel {

namespace {

void AddField(std::string& text, std::string_view field) {
    // A length prefix keeps fields apart: "ab","c" gives "2:ab1:c" and "a","bc" gives "1:a2:bc".
    // So different splits never produce the same text.
    text += std::to_string(field.size());
    text += ':';
    text += field;
}

bool IsHex(std::string_view text, std::size_t digits) {
    // Only lowercase digits are accepted, and the length must be exact.
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool IsKey(std::string_view text) {
    return IsHex(text, 40);
}

constexpr std::size_t kFileHashDigits = 16;

}  // namespace

std::string DirectKeyOf(std::string_view salt, const FrontEnd::CompileCommand& command) {
    std::string text;
    AddField(text, "direct");
    AddField(text, salt);
    AddField(text, command.directory);
    AddField(text, command.file);
    for (const std::string& argument : command.arguments) {
        AddField(text, argument);
    }
    return ContentHash(text);
}

std::vector<std::uint8_t> WriteManifest(const std::string& key,
                                        const std::vector<InputFile>& inputs) {
    std::string text = key + "\n";
    for (const InputFile& input : inputs) {
        // A line break would end the path's line early. Any such path makes the whole result
        // empty.
        if (input.path.find('\n') != std::string::npos) {
            return {};
        }
        text += input.hash + " " + input.path + "\n";
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

namespace {

// The key and files of a manifest; nullopt for bytes that are no manifest.
std::optional<std::pair<std::string, std::vector<InputFile>>> ParseManifest(
    std::span<const std::uint8_t> manifest) {
    const std::string_view text(reinterpret_cast<const char*>(manifest.data()), manifest.size());
    std::size_t end = text.find('\n');
    // The first line must be a 40-digit key; bytes with no line break are not a manifest.
    if (end == std::string_view::npos || !IsKey(text.substr(0, end))) {
        return std::nullopt;
    }
    std::pair<std::string, std::vector<InputFile>> parsed{std::string(text.substr(0, end)), {}};
    // Every file line must end in '\n'. A last piece without one rejects the whole manifest, and
    // the loop stops when `at` reaches the end.
    for (std::size_t at = end + 1; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view line = text.substr(at, end - at);
        // A file line is 16 hex digits, a space, then a path of at least one character, so at
        // least 18 characters.
        if (line.size() < kFileHashDigits + 2 || line[kFileHashDigits] != ' ' ||
            !IsHex(line.substr(0, kFileHashDigits), kFileHashDigits)) {
            return std::nullopt;
        }
        parsed.second.push_back({std::string(line.substr(kFileHashDigits + 1)),
                                 std::string(line.substr(0, kFileHashDigits))});
    }
    return parsed;
}

}  // namespace

std::optional<std::string> CheckManifest(std::span<const std::uint8_t> manifest) {
    std::optional<std::pair<std::string, std::vector<InputFile>>> parsed = ParseManifest(manifest);
    if (!parsed) {
        return std::nullopt;
    }
    // One buffer for all the files: a unit may read hundreds of headers.
    FileBytes bytes;
    for (const InputFile& input : parsed->second) {
        // The first file that cannot be read, or whose hash differs, makes the whole manifest
        // fail.
        if (!ReadWholeFile(input.path, bytes) ||
            FileHash(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) !=
                input.hash) {
            return std::nullopt;
        }
    }
    // A manifest with no file lines passes and returns its key.
    return std::move(parsed->first);
}

std::optional<std::vector<std::string>> ManifestFiles(std::span<const std::uint8_t> manifest) {
    std::optional<std::pair<std::string, std::vector<InputFile>>> parsed = ParseManifest(manifest);
    if (!parsed) {
        return std::nullopt;
    }
    std::vector<std::string> files;
    for (InputFile& input : parsed->second) {
        files.push_back(std::move(input.path));
    }
    return files;
}

}  // namespace Qor::Sentrel
