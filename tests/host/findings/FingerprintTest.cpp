/*
 * Checks that a fingerprint comes from the id, the message and the reported line's text, not from
 * its line number or the whitespace around the text. A per-file counter tells repeated identical
 * lines apart.
 */
#include "host/findings/Fingerprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/findings/Finding.h"
#include "host/findings/SourceFiles.h"

namespace Qor::Host {
namespace {

// The process id in the name keeps concurrent runs of the test from writing the same temp file.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("sentrel_fingerprint_" + std::to_string(::getpid()) + name);
    std::ofstream(path) << text;
    return path.string();
}

SourceFiles Sources() {
    return SourceFiles([](std::string_view) { return std::nullopt; });
}

TEST(FingerprintTest, FollowsTheLineTextNotItsNumber) {
    const std::string before = WriteTemp("a", "int f();\n  p++;\n");
    const std::string after = WriteTemp("b", "// new comment\n\nint f();\n\tp++;   \n");
    SourceFiles sources = Sources();
    auto first = ComputeFingerprints({{before, 2, 3, 26481, "m"}}, sources);
    auto moved = ComputeFingerprints({{after, 4, 2, 26481, "m"}}, sources);
    ASSERT_EQ(first.size(), 1u);
    // Equal even though line, column and surrounding whitespace all differ.
    EXPECT_EQ(first, moved);
    // Stored baselines hold these: FNV-1a of "26481\0m\0p++;", 16 hex digits.
    EXPECT_EQ(first[0], "ed35d1e9172d29ce:1");
    // Another id, message or line text is another fingerprint.
    EXPECT_NE(first, ComputeFingerprints({{after, 4, 2, 26482, "m"}}, sources));
    EXPECT_NE(first, ComputeFingerprints({{after, 4, 2, 26481, "n"}}, sources));
    EXPECT_NE(first, ComputeFingerprints({{after, 3, 2, 26481, "m"}}, sources));
    std::filesystem::remove(before);
    std::filesystem::remove(after);
}

TEST(FingerprintTest, RepeatedLinesAreNumberedPerFile) {
    const std::string a = WriteTemp("c", "p++;\np++;\n");
    const std::string b = WriteTemp("d", "p++;\n");
    SourceFiles sources = Sources();
    auto prints = ComputeFingerprints(
        {{a, 1, 1, 26481, "m"}, {a, 2, 1, 26481, "m"}, {b, 1, 1, 26481, "m"}}, sources);
    ASSERT_EQ(prints.size(), 3u);
    // The first 16 characters are the hash; the rest is ':' and the occurrence number within the
    // file.
    EXPECT_EQ(prints[0].substr(0, 16), prints[1].substr(0, 16));
    EXPECT_EQ(prints[0].substr(16), ":1");
    EXPECT_EQ(prints[1].substr(16), ":2");
    // The counter restarts for each file, so b's single p++; gets ':1' and matches a's first one.
    EXPECT_EQ(prints[2], prints[0]);
    // A file that cannot be read hashes an empty line rather than failing.
    EXPECT_EQ(ComputeFingerprints({{"/no/such/file.cpp", 3, 1, 26481, "m"}}, sources).size(), 1u);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

}  // namespace
}  // namespace Qor::Host
