/*
 * Parses --shard=K/N and drops the compile commands whose file falls in another part, picked by
 * ShardOf's FNV-1a hash of the path relative to the current directory.
 */
#include "tools/sentrel/Shard.h"

#include <charconv>
#include <cstdint>

#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {
namespace {

// Accepts only a nonempty run of decimal digits that fits unsigned; "", "3x", "-1" and "+1" give
// nullopt.
std::optional<unsigned> Number(std::string_view text) {
    unsigned value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<CommandLine::OptionSpec> ShardOptions() {
    return {{"shard", "", true, false,
             "check only the K-th of N parts of the units, split by a hash of the file path",
             "K/N"}};
}

std::optional<Shard> ParseShard(const std::string& text, std::string& error) {
    const std::size_t slash = text.find('/');
    const std::optional<unsigned> k =
        slash == std::string::npos ? std::nullopt : Number(std::string_view(text).substr(0, slash));
    const std::optional<unsigned> n = slash == std::string::npos
                                          ? std::nullopt
                                          : Number(std::string_view(text).substr(slash + 1));
    // E.g. "2/5" gives Shard{1, 5}; "0/5", "6/5", "2/0", "2" and any N above 100000 are rejected.
    if (!k || !n || *n == 0 || *k == 0 || *k > *n || *n > 100000) {
        error = "--shard '" + text + "': expected K/N with 1 <= K <= N";
        return std::nullopt;
    }
    return Shard{*k - 1, *n};
}

unsigned ShardOf(const std::string& file, const std::string& base, unsigned count) {
    std::string name = RelativeTo(file, base);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    // count must be nonzero; the result is always below count.
    return static_cast<unsigned>(hash % count);
}

bool KeepShard(const CommandLine& line, std::vector<FrontEnd::CompileCommand>& commands,
               std::string& error) {
    const std::optional<std::string> text = line.Value("shard");
    if (!text) {
        return true;
    }
    const std::optional<Shard> shard = ParseShard(*text, error);
    if (!shard) {
        return false;
    }
    const std::string base = CurrentDirectory();
    // Erases in place, keeping the remaining commands in their order.
    std::erase_if(commands, [&](const FrontEnd::CompileCommand& command) {
        return ShardOf(command.file, base, shard->count) != shard->index;
    });
    return true;
}

}  // namespace Qor::Sentrel
