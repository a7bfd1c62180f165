#include "tools/sentrel/WholeFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/sentrel/ScratchDirectory.h"

namespace Qor::Sentrel {
namespace {

std::string Text(const FileBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// One buffer serves a run of files of different sizes: each read gives
// exactly that file, whatever the buffer held before.
TEST(WholeFileTest, OneBufferReadsFilesOfEverySizeExactly) {
    const std::filesystem::path dir = Testing::FreshTestDirectory("whole-file");
    const std::string big(200 * 1024, 'x');
    FileBytes bytes;
    for (const std::string& contents : {big, std::string("short"), std::string(), big + "y"}) {
        WriteFile(dir / "f", contents);
        ASSERT_TRUE(ReadWholeFile((dir / "f").string(), bytes));
        EXPECT_EQ(Text(bytes), contents);
    }
    std::filesystem::remove_all(dir);
}

// A file read whole into a fresh buffer takes room for its size and the one
// byte that shows its end: the buffer is not grown (and the file copied) to
// find the end.
TEST(WholeFileTest, AFileIsReadWithoutGrowingTheBufferToFindItsEnd) {
    const std::filesystem::path dir = Testing::FreshTestDirectory("whole-file");
    const std::string contents(300 * 1024, 'z');
    WriteFile(dir / "f", contents);
    FileBytes bytes;
    ASSERT_TRUE(ReadWholeFile((dir / "f").string(), bytes));
    EXPECT_EQ(Text(bytes), contents);
    EXPECT_EQ(bytes.capacity(), contents.size() + 1);
    std::filesystem::remove_all(dir);
}

// No regular file: false and an empty buffer, not the previous file's bytes.
TEST(WholeFileTest, MissingFileOrDirectoryGivesFalseAndNoBytes) {
    const std::filesystem::path dir = Testing::FreshTestDirectory("whole-file");
    WriteFile(dir / "f", "contents");
    FileBytes bytes;
    ASSERT_TRUE(ReadWholeFile((dir / "f").string(), bytes));
    EXPECT_FALSE(ReadWholeFile((dir / "missing").string(), bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(ReadWholeFile((dir / "f").string(), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.string(), bytes));
    EXPECT_TRUE(bytes.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Qor::Sentrel
