// Applying the edits of findings: identical fixes once, shared edits once,
// conflicting or impossible fixes skipped whole and named, files rewritten in
// one step with their permissions.

#include "tools/sentrel/FixApplier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/sentrel/ScratchDirectory.h"
#include "tools/sentrel/CodeEdits.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;

class FixApplierTest : public ::testing::Test {
protected:
    void SetUp() override { directory_ = Testing::FreshTestDirectory("sentrel-fixes"); }
    void TearDown() override { fs::remove_all(directory_); }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(directory_ / name, std::ios::binary) << text;
        return (directory_ / name).string();
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A finding at `file`:`line` whose fix is `edits` ("LINE\tCOLUMN\tTEXT"
    // rows, all in `file`).
    static Host::Finding Finding(const std::string& file, std::uint64_t line,
                                 std::vector<std::string> edits) {
        Host::Finding finding{file, line, 1, 26400, "message " + std::to_string(line)};
        for (const std::string& edit : edits) {
            finding.codeEdits += file + "\t" + edit + "\n";
        }
        return finding;
    }

    fs::path directory_;
};

TEST(CodeEditsTest, MalformedRowsAreLeftOut) {
    const std::vector<CodeEdit> edits = ParseCodeEdits(
        "/a.h\t3\t9\t const\n"
        "relative.h\t1\t1\tx\n"  // not an absolute path
        "/a.h\t0\t1\tx\n"        // lines count from 1
        "/a.h\t2\tx\ty\n"        // not a number
        "/a.h\t2\t4\n"           // no text field
        "/b.h\t1\t1\tconst \n");
    EXPECT_EQ(edits, (std::vector<CodeEdit>{{"/a.h", 3, 9, " const"}, {"/b.h", 1, 1, "const "}}));
}

TEST_F(FixApplierTest, SameFixesOnceSharedEditsOnce) {
    const std::string header = Write("a.h", "int f(int* p);\nint g();\n");
    // The same fix from two units, and a second fix sharing one edit with it.
    const std::vector<Host::Finding> findings = {
        Finding(header, 1, {"1\t7\tconst "}),
        Finding(header, 1, {"1\t7\tconst "}),
        Finding(header, 2, {"1\t7\tconst ", "2\t8\t const"}),
    };
    const FixOutcome outcome = ApplyFixes(findings);
    EXPECT_EQ(outcome.applied, 2u);
    EXPECT_EQ(outcome.files, 1u);
    EXPECT_TRUE(outcome.skipped.empty());
    EXPECT_EQ(Read(header), "int f(const int* p);\nint g() const;\n");
}

TEST_F(FixApplierTest, ConflictingAndImpossibleFixesAreSkippedWhole) {
    const std::string file = Write("b.cpp", "int f(int* p, int* q);\n");
    const std::vector<Host::Finding> findings = {
        Finding(file, 1, {"1\t7\tconst "}),
        Finding(file, 2, {"1\t7\tvolatile ", "1\t15\tconst "}),  // conflicts at 1:7
        Finding(file, 3, {"1\t99\tconst "}),                     // past the line's end
        Finding(file, 4, {"7\t1\tconst "}),                      // past the file's end
        Finding((directory_ / "missing.cpp").string(), 5, {"1\t1\tconst "}),
    };
    const FixOutcome outcome = ApplyFixes(findings);
    EXPECT_EQ(outcome.applied, 0u);
    ASSERT_EQ(outcome.skipped.size(), 5u);
    EXPECT_NE(outcome.skipped[0].find("conflicts with another fix at"), std::string::npos)
        << outcome.skipped[0];
    EXPECT_EQ(Read(file), "int f(int* p, int* q);\n") << "nothing of a skipped fix is applied";
}

TEST_F(FixApplierTest, RewrittenFileKeepsItsPermissionsAndLeavesNoTemporary) {
    const std::string file = Write("c.cpp", "int f(int* p) { return *p; }");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const FixOutcome outcome = ApplyFixes({Finding(file, 1, {"1\t7\tconst "})});
    EXPECT_EQ(outcome.applied, 1u);
    EXPECT_EQ(Read(file), "int f(const int* p) { return *p; }");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace Qor::Sentrel
