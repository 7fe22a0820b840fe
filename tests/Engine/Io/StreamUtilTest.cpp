/*
 * Checks how values, strings and boxes are laid out in a stream, what happens when bytes run short
 * or a length is out of range, and how a seek request becomes a position. The tests run on memory
 * streams: small helpers fill one from bytes, pick the interface the calls take and read the
 * buffer back. Reading and writing share one position, so a test that writes must seek to the
 * start before it reads. The StreamUtil calls report trouble as assert messages, which a capture
 * collects, while the SafeStreamUtil calls return false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/Io/StreamUtil.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Math/BoundingBox.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// A memory stream holding the given bytes, positioned at its start.
RefPtr<MemStream> streamOf(const std::vector<uint8_t>& bytes)
{
    RefPtr<MemStream> s(new MemStream);
    // The data pointer of an empty vector may be null, so nothing is written then.
    if (!bytes.empty())
        s->write(bytes.data(), uint32_t(bytes.size()));
    // Writing leaves the position behind the last byte; without this step the first read would
    // find nothing.
    s->seek(0, 0);
    return s;
}

// The stream's IStream (MemStream has one in each of its tables).
IStream* st(const RefPtr<MemStream>& s) { return static_cast<IMemStream*>(s.get()); }

// Copies the whole buffer up to the stream's size, wherever its position is.
std::vector<uint8_t> bytesOf(MemStream* s) { return {s->getBuffer(), s->getBuffer() + s->getSize()}; }

// Builds the four-byte little-endian length that stands before a string. 1000000 is 0x000F4240 and
// gives 40 42 0F 00; -1 gives four bytes of FF.
std::vector<uint8_t> lengthPrefix(int32_t n)
{
    return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(uint32_t(n) >> 24)};
}

} // namespace

// The bytes carry no type tags, so the values must be read back in the order and with the types
// they were written.
TEST(StreamUtil, ValuesAreRawLittleEndianImages)
{
    RefPtr<MemStream> s(new MemStream);
    StreamUtil::write(st(s), true);
    StreamUtil::write(st(s), int16_t(-2));
    StreamUtil::write(st(s), uint32_t(0x11223344));
    StreamUtil::write(st(s), 1.0f);
    StreamUtil::write(st(s), int64_t(-1));
    StreamUtil::writeString(st(s), "abc");
    StreamUtil::writeWString(st(s), u"hi");
    // A bool takes one byte and 1.0f is 00 00 80 3F. A string is its length and then its
    // characters with no terminator; the wide length counts characters, so "hi" has length 2 and
    // four bytes of text.
    const std::vector<uint8_t> expected = {1,    0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0,    0,    0x80, 0x3F,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3,    0,    0,
                                           0,    'a',  'b',  'c',  2,    0,    0,    0,    'h',  0,    'i', 0};
    EXPECT_EQ(bytesOf(s.get()), expected);

    s->seek(0, 0);
    bool b = false;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    int64_t i64 = 0;
    std::string text;
    std::u16string wide;
    StreamUtil::read(st(s), b);
    StreamUtil::read(st(s), i16);
    StreamUtil::read(st(s), u32);
    StreamUtil::read(st(s), f);
    StreamUtil::read(st(s), i64);
    StreamUtil::readString(st(s), text);
    StreamUtil::readWString(st(s), wide);
    EXPECT_TRUE(b);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x11223344u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(i64, -1);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(wide, u"hi");
}

TEST(StreamUtil, ShortTransfersAndBadLengthsAreReported)
{
    halvo::test::MessageCapture capture;
    // Two bytes for a four-byte value: they replace the low half of 0xAABBCCDD, which leaves
    // 0xAABB0201.
    auto s = streamOf({0x01, 0x02});
    uint32_t v = 0xAABBCCDD;
    StreamUtil::read(st(s), v);
    EXPECT_EQ(v, 0xAABB0201u); // unread bytes keep what was there
    EXPECT_TRUE(capture.contains(DTAssert, ""));
    EXPECT_EQ(capture.messages().back().expression, "bytesRead == sizeof(value)");

    std::string text = "old";
    StreamUtil::readString(st(streamOf({0, 0, 0, 0})), text);
    EXPECT_EQ(text, "");
    text = "old";
    capture.clear();
    // Four bytes of FF are the length -1. The old text is cleared even though the length is
    // refused.
    StreamUtil::readString(st(streamOf({0xFF, 0xFF, 0xFF, 0xFF})), text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(capture.contains(DTAssert, "Invalid string length in stream"));
    // A huge length is refused before anything is allocated or read.
    capture.clear();
    // 1000000 is the smallest length that is too large. The position stays at 4, behind the
    // prefix, which shows that no character was read.
    auto huge = streamOf(lengthPrefix(1000000));
    StreamUtil::readString(st(huge), text);
    EXPECT_EQ(capture.messages().back().expression, "length >= 0 && length < 1000000");
    EXPECT_EQ(huge->getPosition(), 4u);

    capture.clear();
    // The length 5 is in range but only one character follows, so it is the short read that is
    // reported, not the length.
    StreamUtil::readString(st(streamOf({5, 0, 0, 0, 'a'})), text);
    EXPECT_EQ(capture.messages().back().expression, "bytesRead == length");
}

// A box is written as two vectors of three floats, 6 times 4 bytes, hence the size of 24.
TEST(StreamUtil, Vec3PairIsTheBoxMinimumAndMaximum)
{
    BoundingBox box;
    box.min = Vec3(-1, -2, -3);
    box.max = Vec3(1, 2, 3);
    RefPtr<MemStream> s(new MemStream);
    StreamUtil::writeVec3Pair(st(s), box);
    EXPECT_EQ(s->getSize(), 24u);
    s->seek(0, 0);
    BoundingBox back;
    StreamUtil::readVec3Pair(st(s), back);
    EXPECT_EQ(back.min.y, -2.0f);
    EXPECT_EQ(back.max.z, 3.0f);
}

// Tries lengths on both sides of each limit, and tells a length that is refused from one that is
// accepted but lacks its data.
TEST(SafeStreamUtil, LengthLimits)
{
    struct Case {
        int32_t length;
        uint32_t present; // bytes after the prefix
        bool wide;
        bool ok;
    };
    // Plain strings must be shorter than 1000000 characters and wide ones shorter than 500000. The
    // longest wide string, 499999 characters, therefore needs 999998 bytes after its prefix.
    const Case cases[] = {
        {1000000, 0, false, false}, {999999, 999999, false, true}, {999999, 10, false, false},
        {-1, 0, false, false},      {0, 0, false, true},           {500000, 0, true, false},
        {499999, 999998, true, true},
    };
    for (const Case& c : cases) {
        auto bytes = lengthPrefix(c.length);
        // Growing the vector keeps the four prefix bytes and fills the rest with 'x'.
        bytes.resize(4 + c.present, 'x');
        auto s = streamOf(bytes);
        // A new capture for each case, so a message from an earlier case cannot count for this
        // one.
        halvo::test::MessageCapture capture;
        bool ok;
        if (c.wide) {
            std::u16string text;
            ok = SafeStreamUtil::safeReadWString(st(s), text);
            if (ok) {
                EXPECT_EQ(text.size(), size_t(c.length));
            }
        } else {
            std::string text = "old";
            ok = SafeStreamUtil::safeReadString(st(s), text);
            if (ok) {
                EXPECT_EQ(text.size(), size_t(c.length));
            }
        }
        EXPECT_EQ(ok, c.ok) << c.length;
        // Only a length out of range gives the message and stops behind the prefix. The case of
        // 999999 with 10 bytes present fails too, but without the message.
        bool refused = c.length < 0 || c.length >= (c.wide ? 500000 : 1000000);
        EXPECT_EQ(capture.contains(DTDebug, "Invalid string length in stream"), refused) << c.length;
        if (refused) {
            EXPECT_EQ(s->getPosition(), 4u);
        }
    }
}

TEST(SafeStreamUtil, ValuesAndShortTransfers)
{
    RefPtr<MemStream> s(new MemStream);
    EXPECT_TRUE(SafeStreamUtil::safeWrite(st(s), int32_t(7)));
    EXPECT_TRUE(SafeStreamUtil::safeWriteString(st(s), "xy"));
    // An empty string still writes its length of zero, so it takes its own turn when read back.
    EXPECT_TRUE(SafeStreamUtil::safeWriteString(st(s), ""));
    s->seek(0, 0);
    int32_t v = 0;
    std::string text;
    EXPECT_TRUE(SafeStreamUtil::safeReadInt32(st(s), v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(SafeStreamUtil::safeReadString(st(s), text));
    EXPECT_EQ(text, "xy");
    EXPECT_TRUE(SafeStreamUtil::safeReadString(st(s), text));
    EXPECT_EQ(text, "");
    // Everything written has been consumed by now, so there are no four bytes left for another
    // value.
    EXPECT_FALSE(SafeStreamUtil::safeReadInt32(st(s), v));
    uint8_t raw[4];
    EXPECT_FALSE(SafeStreamUtil::safeReadBytes(st(streamOf({1, 2})), raw, 4));
    // The position is at the end and the stream may not grow, so the eight bytes of a double find
    // no room.
    s->setMaxSize(s->getSize());
    EXPECT_FALSE(SafeStreamUtil::safeWrite(st(s), 1.5));
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end; another origin,
// such as 7, is refused. A result from 0 up to and including the size is accepted: -5 from the end
// of 100 gives 95. From position 2, going back 3 would give -1, so the call fails.
TEST(StreamSeekRule, ResolveSeekPosition)
{
    struct Case {
        int origin;
        int32_t offset;
        uint32_t size;
        uint32_t start;
        bool ok;
        uint32_t end;
    };
    const Case cases[] = {
        {2, -5, 100, 0, true, 95}, {2, 5, 100, 0, false, 0},    {0, 101, 100, 7, false, 7},
        {1, -3, 100, 2, false, 2}, {1, 3, 100, 2, true, 5},     {0, 100, 100, 0, true, 100},
        {2, 0, 100, 3, true, 100}, {0, -1, 100, 3, false, 3},   {7, 0, 100, 3, false, 3},
        {2, -101, 100, 3, false, 3},
    };
    for (const Case& c : cases) {
        // The position goes in as the start and comes out as the result; after a refusal it must
        // still hold the start.
        uint32_t position = c.start;
        EXPECT_EQ(resolveSeekPosition(c.origin, c.offset, c.size, position), c.ok) << c.origin << " " << c.offset;
        EXPECT_EQ(position, c.end) << c.origin << " " << c.offset;
    }
}
