/*
 * Tests MemoryStream and FileStream, the two stream kinds under the binary reader and writer. For
 * MemoryStream it checks growth, reads bounded by the written data, caller and read-only buffers,
 * QueryInterface and reference counts. The file tests go through FileBinaryReader and
 * FileBinaryWriter on a temporary path per test. They check open failures, append mode and short
 * reads at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cfg/persist/FileBinaryReader.h"
#include "cfg/persist/FileBinaryWriter.h"
#include "cfg/persist/FileStream.h"
#include "cfg/persist/MemoryStream.h"
#include "utility/IOException.h"

namespace Qor::Utility {
namespace {

TEST(MemoryStreamTest, GrowsByThreeHalvesFrom128) {
    MemoryStream* stream = MemoryStream::Create(0);
    // Capacity starts at 128 and grows by half each time: 128, 192, 288, 432, 648, 972, 1458; 1000
    // one-byte writes cross six of these steps.
    EXPECT_EQ(stream->GetCapacity(), 128u);
    std::vector<std::size_t> capacities{stream->GetCapacity()};
    for (int i = 0; i < 1000; ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(i);
        // A null count pointer is accepted.
        ASSERT_EQ(stream->Write(&b, 1, nullptr), S_OK);
        if (stream->GetCapacity() != capacities.back()) {
            capacities.push_back(stream->GetCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{128, 192, 288, 432, 648, 972, 1458}));
    // The bytes written before each growth survive it.
    std::vector<std::uint8_t> back(1000);
    std::uint32_t got = 0;
    // Reading starts at the first byte written, even though writing has moved on to the end.
    ASSERT_EQ(stream->Read(back.data(), 1000, &got), S_OK);
    ASSERT_EQ(got, 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(back[i], static_cast<std::uint8_t>(i));
    }
    stream->Release();
}

TEST(MemoryStreamTest, OneLargeWriteGrowsInOneStepToTheFirstFittingCapacity) {
    MemoryStream* stream = MemoryStream::Create(0);
    std::vector<std::uint8_t> data(1000, 7);
    std::uint32_t written = 0;
    ASSERT_EQ(stream->Write(data.data(), 1000, &written), S_OK);
    EXPECT_EQ(written, 1000u);
    // 1458 is the first capacity in the sequence that holds 1000 bytes, while the size stays at
    // the 1000 bytes written.
    EXPECT_EQ(stream->GetCapacity(), 1458u);
    EXPECT_EQ(stream->GetSize(), 1000u);
    stream->Release();
}

TEST(MemoryStreamTest, ReadsStopAtTheEndOfTheDataNotTheCapacity) {
    MemoryStream* stream = MemoryStream::Create(0);
    ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);
    char out[16] = {};
    // got is preset, so the check shows that Read sets it on a short read.
    std::uint32_t got = 99;
    EXPECT_EQ(stream->Read(out, sizeof out, &got), S_OK);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(out, 3), "abc");
    // At the end of the data, Read still succeeds and reports zero bytes.
    EXPECT_EQ(stream->Read(out, sizeof out, &got), S_OK);
    EXPECT_EQ(got, 0u);
    stream->Release();
}

TEST(MemoryStreamTest, TinyCallerBuffersStillGrow) {
    for (std::size_t size : {0u, 1u}) {
        std::uint8_t buffer[1] = {42};
        // A caller buffer of 0 or 1 bytes must still let a 10-byte write grow the stream.
        MemoryStream* stream = MemoryStream::CreateOver(buffer, size);
        std::vector<std::uint8_t> data(10, 5);
        ASSERT_EQ(stream->Write(data.data(), 10, nullptr), S_OK) << size;
        EXPECT_GE(stream->GetCapacity(), 10u);
        EXPECT_EQ(stream->GetSize(), 10u);
        stream->Release();
    }
}

TEST(MemoryStreamTest, ReadOnlyStreamRefusesWrites) {
    const char data[] = "xyz";
    MemoryStream* stream = MemoryStream::CreateReadOnly(data, 3);
    // written is preset, so the check shows that a refused write reports zero bytes.
    std::uint32_t written = 5;
    EXPECT_EQ(stream->Write("a", 1, &written), E_FAIL);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(std::string(data), "xyz");
    stream->Release();
}

TEST(MemoryStreamTest, QueryInterfaceAnswersForItsThreeInterfaces) {
    MemoryStream* stream = MemoryStream::Create(0);
    for (const Guid& iid : {IID_IUnknown, IID_ISequentialStream, IID_IMemoryStream}) {
        void* object = nullptr;
        EXPECT_EQ(stream->QueryInterface(iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<IMemoryStream*>(stream));
        // Release returning 1 shows that the successful query added exactly one reference.
        EXPECT_EQ(stream->Release(), 1u);  // QueryInterface added one
    }
    void* object = stream;
    Guid other = IID_IMemoryStream;
    // Flipping one bit of the last byte gives an identifier that differs from IID_IMemoryStream by
    // that bit only.
    other.data4[7] ^= 1;
    EXPECT_EQ(stream->QueryInterface(other, &object), E_NOINTERFACE);
    // E_NOINTERFACE is the standard COM code 0x80004002.
    EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
    EXPECT_EQ(object, nullptr);
    // The last Release returns 0.
    EXPECT_EQ(stream->Release(), 0u);
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path joins the random seed and the test name, so each test gets its own file name;
        // the file is removed before and after each test.
        path_ = (std::filesystem::temp_directory_path() /
                 ("sentrel_stream_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST_F(FileStreamTest, MissingFileRaisesCannotOpen) {
    try {
        FileStream::OpenForReading(path_);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file : " + path_);
    }
    EXPECT_THROW(FileBinaryReader reader(path_), IOException);
    // path_ does not exist, so a path below it names a missing directory and opening it for
    // writing fails.
    EXPECT_THROW(FileBinaryWriter writer(path_ + "/no/such/dir"), IOException);
}

TEST_F(FileStreamTest, WritesAppendsAndReadsBack) {
    {
        FileBinaryWriter writer(path_);
        writer.WriteText("first");
        writer.Flush();
    }
    {
        FileBinaryWriter writer(path_, /*append=*/true);
        // There is no Flush here, so destroying the writer must write the varint out, or the size
        // below would be 6.
        writer.WriteVarint(300);
    }
    {
        FileBinaryWriter writer(path_ + ".other");  // "wb" truncates
    }
    std::filesystem::remove(path_ + ".other");
    FileBinaryReader reader(path_);
    // "first" takes a length byte plus five characters, 6 bytes, and 300 takes 2 more, 8 in all.
    EXPECT_EQ(reader.GetRemaining(), 8u);
    EXPECT_EQ(reader.ReadText(), "first");
    EXPECT_EQ(reader.ReadVarint(), 300u);
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_THROW(reader.ReadByte(), IOException);
}

TEST_F(FileStreamTest, ShortReadAtTheEndIsNotAnError) {
    {
        FileBinaryWriter writer(path_);
        writer.WriteBytes("ab", 2);
    }
    FileStream* stream = FileStream::OpenForReading(path_);
    char out[8];
    std::uint32_t got = 0;
    // Unlike FailingStream, a file read that ends early returns S_OK with the bytes it got.
    EXPECT_EQ(stream->Read(out, 8, &got), S_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(stream->Release(), 0u);
}

}  // namespace
}  // namespace Qor::Utility
