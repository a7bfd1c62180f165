// The IR cache's entries: the envelope that keeps a damaged entry from ever
// being believed, and misses for entries that are not (or no longer) there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cfg/storage/testing/SampleUnit.h"
#include "tools/sentrel/CacheEnvelope.h"
#include "tools/sentrel/DirectKey.h"
#include "tools/sentrel/IrCache.h"
#include "tools/sentrel/IrCacheSize.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A 40-character hexadecimal key, the same length DirectKeyOf returns. The tests use it both as
// the cache key and as the key a manifest gives back.
const std::string kKey = "0123456789abcdef0123456789abcdef01234567";

class IrCacheTest : public ::testing::Test {
protected:
    IrCacheTest() {
        // Named after the process and the test, so parallel test processes and separate tests do
        // not share a directory.
        directory_ = fs::temp_directory_path() /
                     ("sentrel-ircache-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The constructor only removes the directory. Tests that write files themselves call
        // create_directories, while the first cache test hands the absent path straight to
        // IrCache.
        fs::remove_all(directory_);
    }
    ~IrCacheTest() override { fs::remove_all(directory_); }

    // A small unit: one graph with a branch, a loop and a call.
    IO::Testing::SampleUnit small_ = IO::Testing::BuildManyGraphs(1);
    fs::path directory_;
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any existing file, so a shorter byte vector really shortens the entry on disk, which
// the cut-at cases need.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Sets each byte of a wrapped entry to each of its 255 other values, and cuts the entry at every
// length. UnwrapEntry must refuse every one of these variants.
TEST(CacheEnvelopeTest, EveryByteChangeAndEveryTruncationIsRefused) {
    IO::Testing::SampleUnit unit = IO::Testing::BuildManyGraphs(1);
    const Bytes payload = IO::WriteUnitToMemory(unit.manager.get(), unit.Graphs());
    const Bytes entry = WrapEntry(kKey, payload);
    // The envelope is a fixed header, then the key, then the payload, with no padding between
    // them.
    ASSERT_EQ(entry.size(), kEnvelopeHeaderSize + kKey.size() + payload.size());
    std::string reason;
    auto intact = UnwrapEntry(entry, kKey, reason);
    ASSERT_TRUE(intact);
    EXPECT_TRUE(std::equal(intact->begin(), intact->end(), payload.begin(), payload.end()));

    for (std::size_t at = 0; at < entry.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            // Skipping the byte's own value leaves exactly 255 real changes per position.
            if (value == entry[at]) {
                continue;
            }
            Bytes changed = entry;
            changed[at] = static_cast<std::uint8_t>(value);
            ASSERT_FALSE(UnwrapEntry(changed, kKey, reason)) << at << " " << value;
        }
    }
    for (std::size_t size = 0; size < entry.size(); ++size) {
        // Every proper prefix, from the empty span to one byte short, must fail.
        ASSERT_FALSE(UnwrapEntry(std::span(entry).first(size), kKey, reason)) << size;
    }
    // One trailing byte too many is reported as a length mismatch rather than ignored.
    Bytes longer = entry;
    longer.push_back(0);
    EXPECT_FALSE(UnwrapEntry(longer, kKey, reason));
    EXPECT_EQ(reason, "length");
    std::string otherKey = kKey;
    // Only the last character differs. The reason shows that the stored key is compared against
    // the requested one.
    otherKey.back() = '8';
    EXPECT_FALSE(UnwrapEntry(entry, otherKey, reason));
    EXPECT_EQ(reason, "stored under another key");
}

// With the one-character key "k" and nine payload bytes, each case ties a changed offset to the
// reason UnwrapEntry must name: the header fields, the key byte, and the payload bytes after it.
TEST(CacheEnvelopeTest, ReasonsNameThePartThatFailed) {
    const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes entry = WrapEntry("k", payload);
    struct Case {
        std::size_t at;
        const char* reason;
    } cases[] = {
        {0, "not a cache entry"}, {8, "envelope version 0"}, {12, "length"},
        {16, "length"},           {24, "checksum"},          {32, "stored under another key"},
        {33, "checksum"},         {41, "checksum"},
    };
    for (const Case& c : cases) {
        Bytes changed = entry;
        // Offset 8 is set to zero so the reason can name version 0 exactly. Every other offset has
        // bit 0x40 flipped, which always changes the byte.
        changed[c.at] = c.at == 8 ? 0 : static_cast<std::uint8_t>(changed[c.at] ^ 0x40);
        std::string reason;
        EXPECT_FALSE(UnwrapEntry(changed, "k", reason)) << c.at;
        EXPECT_EQ(reason, c.reason) << c.at;
    }
}

// Round-trips a unit through the cache, then rewrites the stored file with single-bit changes and
// truncations, each of which must load as Corrupt. No file, or a directory, at the entry's path is
// a plain miss.
TEST_F(IrCacheTest, DamagedEntriesAreCorruptAndMissingOnesAreMisses) {
    IrCache cache(directory_.string());
    IO::LoadedUnit unit;
    std::string error;
    // Before any Store the entry's file does not exist, so the first Load is a miss, not an error.
    EXPECT_EQ(cache.Load(kKey, unit, error), IrCache::LoadResult::Missing);
    ASSERT_TRUE(cache.Store(kKey, small_.manager.get(), small_.Graphs(), error)) << error;
    ASSERT_EQ(cache.Load(kKey, unit, error), IrCache::LoadResult::Loaded) << error;
    ASSERT_EQ(unit.graphs.size(), 1u);
    // Dump turns both graphs into text, so the loaded graph is compared with the stored one as
    // text.
    EXPECT_EQ(IO::Testing::Dump(unit.graphs[0].get()), IO::Testing::Dump(small_.graphs[0].get()));

    const fs::path path = cache.PathOf(kKey);
    const Bytes stored = ReadFile(path);
    // Each damaged load must report Corrupt, with a message that starts with the quoted entry path
    // and an opening parenthesis, and must leave the unit's graphs empty.
    auto expectCorrupt = [&](const Bytes& bytes, const std::string& what) {
        WriteFile(path, bytes);
        IO::LoadedUnit damaged;
        std::string problem;
        EXPECT_EQ(cache.Load(kKey, damaged, problem), IrCache::LoadResult::Corrupt) << what;
        // rfind from position 0 returns 0 only when problem begins with the prefix.
        EXPECT_EQ(problem.rfind("corrupt cache entry '" + path.string() + "' (", 0), 0u) << problem;
        EXPECT_TRUE(damaged.graphs.empty()) << what;
    };
    for (std::size_t at = 0; at < stored.size(); ++at) {
        Bytes changed = stored;
        // XOR with 0x01 flips a single bit, the smallest change the envelope must still catch.
        changed[at] ^= 0x01;
        expectCorrupt(changed, "byte " + std::to_string(at));
    }
    for (std::size_t size :
         {std::size_t{0}, kEnvelopeHeaderSize - 1, stored.size() / 2, stored.size() - 1}) {
        expectCorrupt(Bytes(stored.begin(), stored.begin() + size),
                      "cut at " + std::to_string(size));
    }
    // A directory where the entry should be, then an entry gone: misses.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(cache.Load(kKey, unit, error), IrCache::LoadResult::Missing);
    fs::remove(path);
    EXPECT_EQ(cache.Load(kKey, unit, error), IrCache::LoadResult::Missing);
    // Storing again replaces the entry with the same bytes.
    ASSERT_TRUE(cache.Store(kKey, small_.manager.get(), small_.Graphs(), error)) << error;
    // Byte equality with the first store shows the entry depends only on the key and the unit.
    EXPECT_EQ(ReadFile(path), stored);
}

// A manifest is a key line followed by one "hash path" line per input. CheckManifest gives the key
// back only while every line is complete and every listed file still has its recorded hash.
TEST_F(IrCacheTest, AManifestGivesItsKeyOnlyWhileEveryFileIsUnchanged) {
    fs::create_directories(directory_);
    const std::string header = (directory_ / "a.h").string();
    const std::string source = (directory_ / "a.cpp").string();
    WriteFile(header, Bytes{'i', 'n', 't'});
    WriteFile(source, Bytes{'#'});
    auto hashOf = [](const std::string& text) { return FileHash(text); };
    // The hashes come from the same text the files were written with, so they match the files on
    // disk.
    const std::vector<InputFile> inputs = {{source, hashOf("#")}, {header, hashOf("int")}};
    const std::vector<std::uint8_t> manifest = WriteManifest(kKey, inputs);
    EXPECT_EQ(CheckManifest(manifest), kKey);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
    // One well-formed input line. Each refused case breaks a manifest in one way.
    const std::string line = hashOf("int") + " " + header + "\n";
    const Case refused[] = {
        {"no key line", text("")},
        {"a short key", text("0123\n")},
        {"a line without its end", text(kKey + "\n" + line.substr(0, line.size() - 1))},
        {"a line without a path", text(kKey + "\n" + hashOf("int") + "\n")},
        {"a file that is gone", text(kKey + "\n" + hashOf("") + " " + header + ".gone\n")},
        {"another hash", text(kKey + "\n" + hashOf("long") + " " + header + "\n")},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(CheckManifest(c.bytes), std::nullopt) << c.what;
    }
    // Changing the header's content after the manifest was written makes the original manifest
    // stale.
    WriteFile(header, Bytes{'l', 'o', 'n', 'g'});
    EXPECT_EQ(CheckManifest(manifest), std::nullopt);
    // A newline inside a path would split its line, so WriteManifest returns an empty result
    // instead of a manifest.
    EXPECT_TRUE(WriteManifest(kKey, {{"a\nb", hashOf("")}}).empty());

    // The direct key follows the flags and the file, not their contents.
    FrontEnd::CompileCommand command;
    command.directory = directory_.string();
    command.file = source;
    command.arguments = {"clang++", "-std=c++20", source};
    // The key depends on the salt and on every argument: the same input gives the same
    // 40-character key, and changing either the salt or one flag gives another.
    const std::string direct = DirectKeyOf("salt", command);
    EXPECT_EQ(direct.size(), 40u);
    EXPECT_EQ(DirectKeyOf("salt", command), direct);
    EXPECT_NE(DirectKeyOf("other", command), direct);
    command.arguments[1] = "-std=c++17";
    EXPECT_NE(DirectKeyOf("salt", command), direct);
}

// A size is decimal digits with an optional suffix K, M, G or T (k also accepted) for powers of
// 1024, and iB or B may follow the letter. Empty, negative, spaced, overflowing or otherwise
// suffixed text gives nullopt; for example, 16777216T is 2^24 times 2^40, which is 2^64, one past
// the largest value.
TEST(IrCacheSizeTest, SizesWithAndWithoutUnits) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},
        {"1048576", 1048576},
        {"512K", 512u << 10},
        {"512k", 512u << 10},
        {"3M", 3u << 20},
        {"2G", std::uint64_t{2} << 30},
        {"2GiB", std::uint64_t{2} << 30},
        {"2GB", std::uint64_t{2} << 30},
        {"1T", std::uint64_t{1} << 40},
        {"18446744073709551615", ~std::uint64_t{0}},
        {"18446744073709551616", std::nullopt},
        {"16777216T", std::nullopt},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"-1", std::nullopt},
        {"2 G", std::nullopt},
        {"2X", std::nullopt},
        {"2GiBs", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(ParseIrCacheSize(text), size) << text;
    }
}

// Trim keeps the most recently modified .ir entries that fit the byte budget and returns their
// total size. It deletes old .ir.tmp files regardless of the budget, and leaves files with other
// names alone.
TEST_F(IrCacheTest, TrimRemovesLeastRecentlyUsedEntriesAndStaleTemporaries) {
    fs::create_directories(directory_);
    const auto now = fs::file_time_type::clock::now();
    auto make = [&](const std::string& name, std::size_t size, std::chrono::minutes age) {
        WriteFile(directory_ / name, Bytes(size, 1));
        fs::last_write_time(directory_ / name, now - age);
    };
    make("old.ir", 100, std::chrono::minutes(30));
    make("older.ir", 100, std::chrono::minutes(40));
    make("new.ir", 100, std::chrono::minutes(1));
    make("x.ir.tmp.1.0", 1000, std::chrono::minutes(90));  // a writer that died
    make("y.ir.tmp.2.0", 1000, std::chrono::minutes(1));   // a writer at work
    make("notes.txt", 1000, std::chrono::minutes(90));     // not the cache's
    IrCache cache(directory_.string());
    // With a budget of 1000, the three 100-byte entries all fit, so 300 bytes are kept. The
    // 90-minute-old temporary goes, the one-minute-old one stays, and temporaries do not count
    // toward the total.
    EXPECT_EQ(cache.Trim(1000), 300u);
    EXPECT_TRUE(fs::exists(directory_ / "older.ir"));
    EXPECT_FALSE(fs::exists(directory_ / "x.ir.tmp.1.0"));
    EXPECT_TRUE(fs::exists(directory_ / "y.ir.tmp.2.0"));
    // At 150 only one 100-byte entry fits. The oldest go first, so older.ir (40 minutes) and
    // old.ir (30 minutes) are removed and new.ir (1 minute) remains, giving 100.
    EXPECT_EQ(cache.Trim(150), 100u);
    EXPECT_FALSE(fs::exists(directory_ / "older.ir"));
    EXPECT_FALSE(fs::exists(directory_ / "old.ir"));
    EXPECT_TRUE(fs::exists(directory_ / "new.ir"));
    EXPECT_TRUE(fs::exists(directory_ / "notes.txt"));
    // A load makes an entry the most recently used.
    std::string error;
    ASSERT_TRUE(cache.Store(kKey, small_.manager.get(), small_.Graphs(), error)) << error;
    // Backdating the stored entry to 50 minutes would make it the oldest entry. The Load that
    // follows must refresh its time.
    fs::last_write_time(cache.PathOf(kKey), now - std::chrono::minutes(50));
    IO::LoadedUnit unit;
    ASSERT_EQ(cache.Load(kKey, unit, error), IrCache::LoadResult::Loaded);
    // A budget of exactly this entry's size leaves room for it alone, so new.ir must go once the
    // load has made the stored entry the most recent.
    cache.Trim(fs::file_size(cache.PathOf(kKey)));
    EXPECT_TRUE(fs::exists(cache.PathOf(kKey)));
    EXPECT_FALSE(fs::exists(directory_ / "new.ir"));
    // A directory that is not there trims to nothing.
    EXPECT_EQ(IrCache((directory_ / "none").string()).Trim(0), 0u);
}

}  // namespace
}  // namespace Qor::Sentrel
