/*
 * Checks the byte encoding of BinaryWriter and BinaryReader: varints, zigzag signed values,
 * length-prefixed text and raw tags. Values are written through MemoryBinaryWriter and read back
 * through MemoryBinaryReader. Truncated or impossible input must raise an IOException whose
 * message is "End of file" or "Bad data". Misuse such as oversize look-ahead requests or tag
 * mismatches raises a RukException, and the test checks its recorded assertion condition. Small
 * stream doubles fail after a set number of bytes or accept one byte per write, to show how stream
 * failures surface and how the writer splits its output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cfg/configuration/Diagnostics.h"
#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/persist/MemoryStream.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

namespace Qor::Utility {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the writing callback on a new memory writer and returns every byte it produced.
template <typename F>
Bytes Written(F&& write) {
    MemoryBinaryWriter writer;
    write(writer);
    return writer.ToVector();
}

// Returns the message of an IOException thrown by f, or a marker string when none is thrown; other
// exceptions pass through.
std::string IOMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const IOException& e) {
        return e.what();
    }
    return "<no IOException>";
}

std::string InternalError(const std::function<void()>& f) {
    // Clears the recorded assertion first, so a condition left by an earlier check cannot be
    // reported for this one.
    ClearLastAssertion();
    try {
        f();
    } catch (const RukException&) {
        return LastAssertion().condition;
    }
    return "<no RukException>";
}

// Varints carry seven bits per byte, lowest first, with 0x80 marking that another byte follows.
// For 300, the low seven bits 0x2c get the flag and become 0xac, and 300 >> 7 = 2 gives 0x02. The
// 64-bit maximum needs ten bytes, the last holding only the top bit as 0x01.
TEST(BinaryEncodingTest, VarintBytes) {
    const std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7f}},
        {128, {0x80, 0x01}},
        {300, {0xac, 0x02}},
        {16383, {0xff, 0x7f}},
        {16384, {0x80, 0x80, 0x01}},
        {allOnes, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](BinaryWriter& w) { w.WriteVarint(c.value); }), c.bytes) << c.value;
        MemoryBinaryReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.ReadVarint(), c.value);
        // No bytes may be left over, so the reader consumes exactly the bytes of one varint.
        EXPECT_EQ(reader.GetRemaining(), 0u);
    }
}

// Signed values are zigzag mapped before the varint: 0, -1, 1 and -2 become 0, 1, 2 and 3. So 63
// becomes 126 (0x7e), -64 becomes 127 (0x7f), and 64 becomes 128, the first two-byte value. The
// int64 maximum maps to 2^64 - 2 and the minimum to 2^64 - 1, both ten bytes long.
TEST(BinaryEncodingTest, ZigzagBytes) {
    struct Case {
        std::int64_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {-1, {0x01}},
        {1, {0x02}},
        {-2, {0x03}},
        {63, {0x7e}},
        {-64, {0x7f}},
        {64, {0x80, 0x01}},
        {std::numeric_limits<std::int64_t>::max(),
         {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {std::numeric_limits<std::int64_t>::min(),
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](BinaryWriter& w) { w.WriteSigned(c.value); }), c.bytes) << c.value;
        MemoryBinaryReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.ReadSigned(), c.value);
    }
}

TEST(BinaryEncodingTest, TextAndTag) {
    Bytes bytes = Written([](BinaryWriter& w) {
        w.WriteText("abc");
        w.WriteText("");
        w.WriteTag("<NODES>");
    });
    // Text is its length followed by its characters, so empty text is the single byte 0; a tag is
    // its characters alone, with no length or terminator.
    EXPECT_EQ(bytes, (Bytes{3, 'a', 'b', 'c', 0, '<', 'N', 'O', 'D', 'E', 'S', '>'}));
    MemoryBinaryReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadText(), "abc");
    EXPECT_EQ(reader.ReadText(), "");
    EXPECT_NO_THROW(reader.ExpectTag("<NODES>"));
}

// Running out of bytes mid-value gives "End of file", while values that cannot be valid give "Bad
// data". A tenth varint byte may hold only bit 63, so 0x02 there, or a continuation flag, is bad.
// A fifth byte of 0x10 in a 32-bit varint sets bit 32. A text length beyond the bytes left is bad
// data rather than end of file.
TEST(BinaryEncodingTest, MalformedInputRaisesTheRightMessage) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(BinaryReader&)> read;
        const char* message;
    } cases[] = {
        {"empty varint", {}, [](BinaryReader& r) { r.ReadVarint(); }, "End of file"},
        {"cut varint", {0x80, 0x80}, [](BinaryReader& r) { r.ReadVarint(); }, "End of file"},
        {"ten continuation bytes", Bytes(10, 0x80), [](BinaryReader& r) { r.ReadVarint(); },
         "Bad data"},
        {"varint beyond 64 bits",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02},
         [](BinaryReader& r) { r.ReadVarint(); },
         "Bad data"},
        {"eleventh varint byte",
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x81, 0x00},
         [](BinaryReader& r) { r.ReadVarint(); },
         "Bad data"},
        {"32-bit varint too large",
         {0x80, 0x80, 0x80, 0x80, 0x10},
         [](BinaryReader& r) { r.ReadVarint32(); },
         "Bad data"},
        {"short text", {5, 'a', 'b'}, [](BinaryReader& r) { r.ReadText(); }, "Bad data"},
        {"huge text length",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10},  // 2^60
         [](BinaryReader& r) { r.ReadText(); },
         "Bad data"},
        {"flag byte 2", {2}, [](BinaryReader& r) { r.ReadFlag(); }, "Bad data"},
        {"short exact read",
         {1, 2},
         [](BinaryReader& r) {
             char b[3];
             // Asks for 3 bytes when only 2 exist.
             r.ReadExact(b, 3);
         },
         "End of file"},
        {"short tag", {'<', 'N'}, [](BinaryReader& r) { r.ExpectTag("<NODES>"); }, "End of file"},
        {"count the stream cannot hold",
         {1, 2, 3},
         [](BinaryReader& r) { r.CheckCount(2, 2); },
         "Bad data"},
    };
    for (const Case& c : cases) {
        MemoryBinaryReader reader(c.bytes.data(), c.bytes.size());
        // Each case gets its own reader over its own bytes.
        EXPECT_EQ(IOMessage([&] { c.read(reader); }), c.message) << c.what;
    }
}

TEST(BinaryEncodingTest, ExpectTagMismatchReportsBothWordsAndRaisesFormatError) {
    Bytes bytes{'<', 'E', 'D', 'G', 'E', 'S', '>'};
    MemoryBinaryReader reader(bytes.data(), bytes.size());
    std::vector<std::string> notices;
    // While sink is alive, diagnostic lines are collected in notices.
    Configuration::ScopedDiagnosticSink sink(
        [&notices](std::string_view line) { notices.emplace_back(line); });
    ::testing::internal::CaptureStdout();
    // A tag mismatch is an internal error, so the recorded assertion condition is checked rather
    // than an IOException message.
    std::string condition = InternalError([&] { reader.ExpectTag("<NODES>"); });
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(condition, "Format error");
    // The line goes to the sink only: standard output may carry a report.
    EXPECT_EQ(notices, std::vector<std::string>{"Format error at \"<NODES>\"  \"<EDGES>\""});
    EXPECT_EQ(printed, "");
}

TEST(BinaryEncodingTest, OversizeRequestsAreInternalErrors) {
    Bytes bytes(200, 1);
    MemoryBinaryReader reader(bytes.data(), bytes.size());
    // The look-ahead buffer accepts requests below 64 bytes: Request(64) trips the assertion while
    // Request(63) below succeeds. ExpectTag has its own buffer, which a 64-character tag exceeds.
    EXPECT_EQ(InternalError([&] { reader.Request(64); }), "request < BufferSize");
    EXPECT_EQ(InternalError([&] { reader.ExpectTag(std::string(64, 'x')); }),
              "length < sizeof(buffer)");
    EXPECT_NE(reader.Request(63), nullptr);
}

TEST(BinaryEncodingTest, RequestCompactsTheLookAheadAndReadBytesBypassesIt) {
    Bytes bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte equals its index, so every value read shows its stream position.
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    MemoryBinaryReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadByte(), 0);             // fills 64 bytes
    const std::uint8_t* p = reader.Request(60);  // 63 were buffered: no refill
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[59], 60);
    p = reader.Request(10);  // 3 left: moves them to the front and refills
    // After the refill the buffer holds bytes 61 to 99, 39 in all, and this request takes 61 to
    // 70.
    EXPECT_EQ(p[0], 61);
    EXPECT_EQ(p[9], 70);
    std::uint8_t out[40];
    EXPECT_EQ(reader.ReadBytes(out, 40), 29u);  // buffer drained, then the stream ends
    EXPECT_EQ(out[0], 71);
    EXPECT_EQ(out[28], 99);
    // The position counts every byte consumed since the start, including those ReadBytes took past
    // the buffer.
    EXPECT_EQ(reader.GetPosition(), 100u);
    EXPECT_EQ(reader.ReadBytes(out, 1), 0u);
}

// A stream that fails after a number of bytes.
class FailingStream : public ISequentialStream {
public:
    // good is how many bytes Read and Write will move before they fail.
    explicit FailingStream(std::uint32_t good) : good_(good) {}
    HRESULT QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return --refs_; }
    // Hands out up to good_ zero bytes, and returns E_FAIL whenever fewer than count were
    // available, even if some arrived.
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) override {
        std::uint32_t n = std::min(count, good_);
        std::memset(buffer, 0, n);
        good_ -= n;
        *readOut = n;
        return n < count ? E_FAIL : S_OK;
    }
    HRESULT Write(const void*, std::uint32_t count, std::uint32_t* writtenOut) override {
        std::uint32_t n = std::min(count, good_);
        good_ -= n;
        *writtenOut = n;
        return n < count ? E_FAIL : S_OK;
    }
    // Public so the test can check the count after the reader and writer are gone; it starts at 1
    // for the test's own reference.
    std::uint32_t refs_ = 1;

private:
    std::uint32_t good_;
};

TEST(BinaryEncodingTest, StreamFailuresRaiseEndOfFile) {
    FailingStream in(2);
    {
        BinaryReader reader(&in);
        // A read that returns E_FAIL raises "End of file", even though the stream delivered a zero
        // byte that alone would end the varint.
        EXPECT_EQ(IOMessage([&] { reader.ReadVarint(); }), "End of file");
    }
    FailingStream out(1);
    {
        BinaryWriter writer(&out);
        // 300 needs two bytes, but the stream takes only one.
        EXPECT_EQ(IOMessage([&] { writer.WriteVarint(300); }), "End of file");
    }
    // After both objects are destroyed, each stream's count is back at 1.
    EXPECT_EQ(in.refs_, 1u);
    EXPECT_EQ(out.refs_, 1u);
}

TEST(BinaryEncodingTest, WriteVarintWritesOneByteAtATime) {
    // A stream that accepts one byte per call fails any larger write.
    struct OneByteStream : FailingStream {
        OneByteStream() : FailingStream(100) {}
        HRESULT Write(const void* b, std::uint32_t count, std::uint32_t* w) override {
            calls++;
            return count == 1 ? FailingStream::Write(b, count, w) : E_FAIL;
        }
        int calls = 0;
    } stream;
    BinaryWriter writer(&stream);
    writer.WriteVarint(std::numeric_limits<std::uint64_t>::max());
    // The maximum varint is ten bytes. Ten calls, each of one byte since larger ones would fail,
    // show that WriteVarint issues one Write per byte.
    EXPECT_EQ(stream.calls, 10);
}

}  // namespace
}  // namespace Qor::Utility
