/*
 * Checks a buffering stream by comparing what its caller sees with the exact reads and writes that
 * reach the stream underneath. The fixture puts the buffered stream over a memory stream that logs
 * each request's size, and the tests read both sides. They depend on a buffer of 65536 bytes:
 * smaller requests are served from it or gathered in it, larger ones bypass it. Reads, writes and
 * seeks share one logical position, which can differ from the inner stream's own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/MemStream.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// A memory stream that records the reads and writes that reach it.
class CountingStream final : public RefCounted<INonlinearStream> {
public:
    // Each byte holds its offset modulo 256, so a value read back shows where it came from. The
    // final seek rewinds, as the writes leave the position at the end.
    explicit CountingStream(uint32_t size)
    {
        for (uint32_t i = 0; i < size; ++i) {
            uint8_t b = uint8_t(i);
            m_data.write(&b, 1);
        }
        m_data.seek(0, 0);
    }
    uint32_t read(void* buffer, uint32_t count) override
    {
        // Logs the size asked for, not the size delivered: a refill of a 100-byte stream shows up
        // as 65536.
        reads.push_back(count);
        return m_data.read(buffer, count);
    }
    uint32_t write(const void* buffer, uint32_t count) override
    {
        writes.push_back(count);
        return m_data.write(buffer, count);
    }
    bool skip(uint32_t count) override { return m_data.skip(count); }
    uint32_t getBytesLeft() override { return m_data.getBytesLeft(); }
    IStream* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool seek(int origin, int32_t offset) override { return m_data.seek(origin, offset); }
    uint32_t getPosition() override { return m_data.getPosition(); }
    uint32_t getSize() override { return m_data.getSize(); }

    const uint8_t* bytes() { return m_data.getBuffer(); }

    std::vector<uint32_t> reads;
    std::vector<uint32_t> writes;

private:
    MemStream m_data;
};

struct Fixture {
    explicit Fixture(uint32_t size) : inner(new CountingStream(size)), buffered(new BufferedStream)
    {
        buffered->setStream(inner);
        nonlinear = queryInterfaceAs<INonlinearStream>(static_cast<IBufferedStream*>(buffered.get()));
    }
    // Gives back the reference from new. This body runs before the buffered member is destroyed,
    // so the test itself no longer keeps the inner stream alive at that point.
    ~Fixture() { inner->release(); }
    CountingStream* inner;
    RefPtr<BufferedStream> buffered;
    INonlinearStream* nonlinear;
};

} // namespace

// The first read of 10 pulls all 100 bytes into the buffer, and the next 90 single-byte reads are
// served from there.
TEST(BufferedStream, SmallReadsRefillOnce)
{
    Fixture f(100);
    uint8_t buf[16];
    EXPECT_EQ(f.buffered->read(buf, 10), 10u);
    EXPECT_EQ(f.inner->reads, std::vector<uint32_t>{65536});
    for (int i = 0; i < 90; ++i) {
        ASSERT_EQ(f.buffered->read(buf, 1), 1u);
        EXPECT_EQ(buf[0], uint8_t(10 + i));
    }
    EXPECT_EQ(f.inner->reads.size(), 1u);
    // An empty buffer leads to another refill even at the end of the data. The end is not
    // remembered, so the inner stream is asked again and delivers 0.
    EXPECT_EQ(f.buffered->read(buf, 1), 0u);
    EXPECT_EQ(f.inner->reads, (std::vector<uint32_t>{65536, 65536}));
}

// 70000 bytes are more than the buffer holds, so one read goes directly into the caller's memory.
// The last byte is 69999 modulo 256, which is 111.
TEST(BufferedStream, LargeReadGoesStraightToStream)
{
    Fixture f(70000);
    std::vector<uint8_t> buf(70000);
    EXPECT_EQ(f.buffered->read(buf.data(), 70000), 70000u);
    EXPECT_EQ(f.inner->reads, std::vector<uint32_t>{70000});
    EXPECT_EQ(buf[69999], uint8_t(69999));
}

TEST(BufferedStream, LogicalPositionAndSeek)
{
    Fixture f(100);
    uint8_t buf[16];
    f.buffered->read(buf, 10);
    // The inner stream stands at 100 after the refill with 90 bytes still unread in the buffer, so
    // the logical position is 100 - 90 = 10.
    EXPECT_EQ(f.nonlinear->getPosition(), 10u);
    EXPECT_EQ(f.buffered->getBytesLeft(), 90u);
    EXPECT_EQ(f.inner->getPosition(), 100u);

    // 10 - 20 lies before the start, so the seek is refused and the position stays where it was.
    EXPECT_FALSE(f.nonlinear->seek(1, -20));
    EXPECT_EQ(f.nonlinear->getPosition(), 10u);
    EXPECT_TRUE(f.nonlinear->seek(1, 5));
    EXPECT_EQ(f.buffered->read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 15);
    EXPECT_EQ(f.nonlinear->getPosition(), 16u);
    EXPECT_EQ(f.nonlinear->getSize(), 100u);

    // One byte before the end is offset 99, so a read of 4 gets only the last byte.
    EXPECT_TRUE(f.nonlinear->seek(2, -1));
    EXPECT_EQ(f.buffered->read(buf, 4), 1u);
    EXPECT_EQ(buf[0], 99);
}

TEST(BufferedStream, SkipInsideAndPastBuffer)
{
    Fixture f(100);
    uint8_t buf[16];
    f.buffered->read(buf, 10);
    // Skipping from 10 to 15 stays inside the buffered bytes and costs no inner read.
    EXPECT_TRUE(f.buffered->skip(5));
    f.buffered->read(buf, 1);
    EXPECT_EQ(buf[0], 15);
    EXPECT_EQ(f.inner->reads.size(), 1u);
    // Past the end: the buffer is dropped and the stream answers.
    EXPECT_FALSE(f.buffered->skip(200));
    // Unlike a refused seek, a failed skip does move: the position ends at 100, not back at 16.
    EXPECT_EQ(f.nonlinear->getPosition(), 100u);
}

TEST(BufferedStream, WritesAreGatheredAndFlushedBeforeRead)
{
    Fixture f(0);
    const uint8_t abc[3] = {'a', 'b', 'c'};
    EXPECT_EQ(f.buffered->write(abc, 3), 3u);
    EXPECT_TRUE(f.inner->writes.empty());
    uint8_t buf[4];
    // The read returns nothing from this stream, but it still has to push out the 3 gathered bytes
    // first.
    f.buffered->read(buf, 1);
    EXPECT_EQ(f.inner->writes, std::vector<uint32_t>{3});

    // A write as large as the buffer goes straight through after a flush.
    std::vector<uint8_t> big(65536, 7);
    // These 2 bytes must reach the stream before the big block, or the data would land in the
    // wrong order.
    f.buffered->write(abc, 2);
    EXPECT_EQ(f.buffered->write(big.data(), 65536), 65536u);
    EXPECT_EQ(f.inner->writes, (std::vector<uint32_t>{3, 2, 65536}));

    // Gathered writes that would overflow the buffer flush first.
    f.inner->writes.clear();
    std::vector<uint8_t> part(40000, 1);
    f.buffered->write(part.data(), 40000);
    // 40000 + 40000 exceeds 65536, so the first part is flushed and the second is held. The size
    // checked below counts both.
    f.buffered->write(part.data(), 40000);
    EXPECT_EQ(f.inner->writes, std::vector<uint32_t>{40000});
    EXPECT_EQ(f.nonlinear->getSize(), 3u + 2 + 65536 + 80000);
}

// The refill left the inner stream at 100, so it has to go back to 10 before the write. Otherwise
// the two bytes would be appended and the size would become 102.
TEST(BufferedStream, WriteAfterReadLandsAtLogicalPosition)
{
    Fixture f(100);
    uint8_t buf[16];
    f.buffered->read(buf, 10);
    const uint8_t mark[2] = {0xEE, 0xFF};
    f.buffered->write(mark, 2);
    EXPECT_EQ(f.nonlinear->getPosition(), 12u);
    EXPECT_EQ(f.inner->bytes()[10], 0xEE);
    EXPECT_EQ(f.inner->bytes()[11], 0xFF);
    EXPECT_EQ(f.inner->bytes()[12], 12);
    EXPECT_EQ(f.nonlinear->getSize(), 100u);
    // Reading goes on right behind the written bytes, at the untouched byte 12.
    f.buffered->read(buf, 1);
    EXPECT_EQ(buf[0], 12);
}

TEST(BufferedStream, InterfacesCloneAndMissingStream)
{
    halvo::test::MessageCapture capture;
    RefPtr<BufferedStream> b(new BufferedStream);
    uint8_t buf[4];
    EXPECT_EQ(b->read(buf, 4), 0u);
    EXPECT_TRUE(capture.contains(DTAssert, ""));
    EXPECT_EQ(b->clone(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "BufferedStream doesn't support cloning yet"));
    // Without a seekable stream, seek and position answer false and 0.
    auto* nl = queryInterfaceAs<INonlinearStream>(static_cast<IBufferedStream*>(b.get()));
    EXPECT_FALSE(nl->seek(0, 0));
    EXPECT_EQ(nl->getPosition(), 0u);
    auto* async = queryInterfaceAs<IAsyncStream>(static_cast<IBufferedStream*>(b.get()));
    EXPECT_EQ(async->beginRead(buf, 0, 1), nullptr);
    EXPECT_EQ(queryInterfaceAs<IBufferedStream>(async), static_cast<IBufferedStream*>(b.get()));

    // Async transfers pass to a memory stream underneath.
    RefPtr<MemStream> mem(new MemStream);
    mem->write("0123456789", 10);
    b->setStream(static_cast<IMemStream*>(mem.get()));
    // The offset counts from the start of the stream: the memory stream stands at 10 after the
    // write, yet 2 bytes from offset 4 arrive.
    IAsyncRequest* r = async->beginRead(buf, 4, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(async->endRead(r), 2u);
    // endRead reports the count but leaves the request to the caller, who has to release it.
    r->release();
    EXPECT_EQ(buf[0], '4');
}
